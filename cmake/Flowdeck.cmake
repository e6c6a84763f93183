# Shared build rules: every library and program of ours builds with warnings as
# errors (FLOWDECK_WERROR, on unless a packager's newer compiler needs it off);
# the sanitizer switch applies to all of our targets at once.

set(FLOWDECK_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough -Wformat=2)
if(FLOWDECK_WERROR)
    list(APPEND FLOWDECK_WARNINGS -Werror)
endif()

if(FLOWDECK_SANITIZE AND FLOWDECK_TSAN)
    message(FATAL_ERROR "FLOWDECK_SANITIZE and FLOWDECK_TSAN cannot be combined")
endif()
if(FLOWDECK_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=thread)
endif()

if(FLOWDECK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()

function(flowdeck_warnings target)
    target_compile_options(${target} PRIVATE ${FLOWDECK_WARNINGS})
endfunction()

# flowdeck_library(name SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One static library per subsystem folder; the folder itself is the include root
# parent, so headers are included as "serial/serial_port.h".
function(flowdeck_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    flowdeck_warnings(${name})
endfunction()
