#include "platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x44);

class PostedMessageEvent : public QEvent {
  public:
    explicit PostedMessageEvent(const Message& message)
        : QEvent(kPostedMessageEvent), message_(message) {}
    const Message& message() const { return message_; }

  private:
    Message message_;
};

// Lives on the GUI thread while at least one window exists. Every posted
// message goes through this one object, so delivery keeps posting order.
class Dispatcher : public QObject {
  public:
    bool event(QEvent* event) override;
};

// The registry of live windows. The lock is held only to look up or change
// the table and to queue an event; receivers are called without it.
struct Registry {
    std::mutex lock;
    std::unordered_map<WindowHandle, MessageReceiver*> receivers;
    WindowHandle nextHandle = 1;
    Dispatcher* dispatcher = nullptr;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

bool Dispatcher::event(QEvent* event) {
    bool posted = false;
    Message message;
    MessageReceiver* receiver = nullptr;
    {
        // The event was made under this lock on the posting thread; reading
        // it under the lock too orders the two in a way every tool can see
        // (the event queue's own locking is hidden inside Qt).
        std::lock_guard guard(registry().lock);
        posted = event->type() == kPostedMessageEvent;
        if (posted) {
            message = static_cast<PostedMessageEvent*>(event)->message();
            auto found = registry().receivers.find(message.target);
            if (found != registry().receivers.end()) {
                receiver = found->second;
            }
        }
    }
    if (!posted) {
        return QObject::event(event);
    }
    // Endpoints are only destroyed on this thread, so the receiver stays
    // valid for the call.
    if (receiver != nullptr) {
        receiver->receiveMessage(message);
    }
    return true;
}

}  // namespace

WindowEndpoint::WindowEndpoint(MessageReceiver& receiver) {
    Registry& reg = registry();
    std::lock_guard guard(reg.lock);
    if (reg.dispatcher == nullptr) {
        reg.dispatcher = new Dispatcher();
    }
    handle_ = reg.nextHandle++;
    if (reg.nextHandle == kNoWindow) {
        reg.nextHandle = 1;
    }
    reg.receivers.emplace(handle_, &receiver);
}

WindowEndpoint::~WindowEndpoint() {
    Registry& reg = registry();
    std::lock_guard guard(reg.lock);
    reg.receivers.erase(handle_);
    if (reg.receivers.empty() && reg.dispatcher != nullptr) {
        // Deleting the dispatcher also discards the events still queued for it.
        delete reg.dispatcher;
        reg.dispatcher = nullptr;
    }
}

bool postMessage(WindowHandle target, unsigned id, std::uintptr_t code, std::intptr_t detail) {
    Registry& reg = registry();
    std::lock_guard guard(reg.lock);
    if (reg.dispatcher == nullptr || reg.receivers.find(target) == reg.receivers.end()) {
        return false;
    }
    QCoreApplication::postEvent(reg.dispatcher,
                                new PostedMessageEvent(Message{target, id, code, detail}));
    return true;
}

}  // namespace platform
