/*
 * Checks postMessage, which queues a message for a window handle and returns whether it was
 * accepted. Messages posted from another thread arrive only when the GUI thread's event loop runs,
 * in posting order and on that thread. MessageRecorder keeps what arrives and pumpUntil runs the
 * loop until a condition holds. A handle whose window has been destroyed, or kNoWindow, is
 * refused.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QThread>
#include <memory>
#include <thread>

#include "tests/support/message_recorder.h"

namespace {

using testsupport::MessageRecorder;
using testsupport::pumpUntil;

TEST(PostedMessages, ArriveLaterInPostingOrderOnTheGuiThread) {
    MessageRecorder window;
    QThread* deliveredOn = nullptr;
    // Records the thread its receiver runs on, to show that delivery happens on the test's thread
    // and not on the posting thread.
    struct Probe : platform::MessageReceiver {
        QThread** where;
        explicit Probe(QThread** w) : where(w) {}
        void receiveMessage(const platform::Message&) override {
            *where = QThread::currentThread();
        }
    } probe(&deliveredOn);
    platform::WindowEndpoint probeEndpoint(probe);

    std::thread poster([&] {
        for (unsigned i = 0; i < 100; ++i) {
            EXPECT_TRUE(
                platform::postMessage(window.handle(), platform::kFirstPrivateMessage + i, i, -1));
        }
        // The probe gets a message through its own endpoint, so the test can see which thread runs
        // its receiver.
        platform::postMessage(probeEndpoint.handle(), platform::kNoMessage, 0, 0);
    });
    // After the join every post has been made, yet nothing may have arrived, since the event loop
    // has not run.
    poster.join();
    EXPECT_TRUE(window.messages.empty()) << "posting never runs the receiver at once";
    ASSERT_TRUE(pumpUntil([&] { return window.messages.size() == 100 && deliveredOn; }));
    for (unsigned i = 0; i < 100; ++i) {
        EXPECT_EQ(window.messages[i].id, platform::kFirstPrivateMessage + i);
        EXPECT_EQ(window.messages[i].code, i);
        EXPECT_EQ(window.messages[i].target, window.handle());
    }
    EXPECT_EQ(deliveredOn, QThread::currentThread());
}

TEST(PostedMessages, ForAWindowThatIsGoneAreDropped) {
    auto window = std::make_unique<MessageRecorder>();
    const platform::WindowHandle handle = window->handle();
    MessageRecorder witness;
    EXPECT_TRUE(platform::postMessage(handle, platform::kLineEventMessage, 2, 0));
    window.reset();  // destroyed with a message still queued for it
    EXPECT_FALSE(platform::postMessage(handle, platform::kLineEventMessage, 2, 0));
    EXPECT_FALSE(platform::postMessage(platform::kNoWindow, platform::kNoMessage, 0, 0));
    // The message queued before the window was destroyed must reach no other receiver.
    testsupport::drainPostedMessages(witness);
    EXPECT_EQ(witness.count(platform::kLineEventMessage), 0u);
}

}  // namespace
