#!/usr/bin/python3
"""Checks kfr22-sim against pymodbus's Modbus ASCII client, which was not
written here: reads the live block and the settings block, writes a register
and reads the echo and the new value back.

Usage: pymodbus_check.py PATH-TO-KFR22-SIM
"""

import os
import subprocess
import sys
import tempfile

from pymodbus.client import ModbusSerialClient
from pymodbus.framer.ascii_framer import ModbusAsciiFramer
from pymodbus.pdu import ExceptionResponse


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def start_sim(sim_path, link):
    sim = subprocess.Popen(
        [sim_path, "--link", link, "--version", "28", "--address", "3", "--serial", "4711"],
        stdout=subprocess.PIPE, text=True)
    ready = sim.stdout.readline()
    check(ready.startswith("kfr22-sim: ") and os.path.islink(link), "not ready: " + ready)
    return sim


def run(client):
    live = client.read_holding_registers(0, 20, slave=3)
    check(not live.isError(), f"live read failed: {live}")
    check(len(live.registers) == 20, "live block size")
    check(live.registers[11] == 28, "software version in register 11")
    check(0 < live.registers[1] <= 4000, "demand within the flow limits")

    settings = client.read_holding_registers(100, 120, slave=3)
    check(not settings.isError(), f"settings read failed: {settings}")
    check(len(settings.registers) == 120, "settings block size")
    check(settings.registers[17] == 4000 and settings.registers[18] == 100, "flow limits")
    check(settings.registers[19] == 4711, "serial number")
    check(settings.registers[20] == 3, "own address in register 120")

    echo = client.write_register(117, 3300, slave=3)
    check(not echo.isError(), f"write failed: {echo}")
    check(echo.address == 117 and echo.value == 3300, f"echo {echo.address} {echo.value}")
    check(client.read_holding_registers(117, 1, slave=3).registers == [3300], "value written")

    outside = client.read_holding_registers(20, 5, slave=3)
    check(isinstance(outside, ExceptionResponse) and outside.exception_code == 2,
          f"read between the blocks: {outside}")


def main():
    sim_path = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        link = os.path.join(folder, "COM2")
        sim = start_sim(sim_path, link)
        try:
            client = ModbusSerialClient(link, framer=ModbusAsciiFramer, baudrate=9600, timeout=3)
            check(client.connect(), "cannot open " + link)
            try:
                run(client)
            finally:
                client.close()
        finally:
            sim.terminate()
            status = sim.wait(timeout=15)
        check(status == 0, f"kfr22-sim ended with status {status}")
        check(not os.path.lexists(link), "link left behind")
    print("kfr22-sim answers pymodbus's ASCII client correctly")


if __name__ == "__main__":
    main()
