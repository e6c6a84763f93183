#pragma once

#include <functional>
#include <map>
#include <memory>

namespace app {

// A list of listeners to one kind of event. Listening gives a subscription;
// the listener is removed when the subscription is dropped, so a tool that
// closes never hears an event meant for the window it had.
template <typename... Args>
class Signal {
    using Listeners = std::map<int, std::function<void(Args...)>>;

  public:
    class Subscription {
      public:
        Subscription() = default;
        Subscription(std::weak_ptr<Listeners> listeners, int id)
            : listeners_(std::move(listeners)), id_(id) {}
        ~Subscription() { reset(); }
        Subscription(Subscription&& other) noexcept
            : listeners_(std::move(other.listeners_)), id_(other.id_) {
            other.id_ = 0;
        }
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                reset();
                listeners_ = std::move(other.listeners_);
                id_ = other.id_;
                other.id_ = 0;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;

        void reset() {
            if (const auto listeners = listeners_.lock(); listeners && id_ != 0) {
                listeners->erase(id_);
            }
            id_ = 0;
        }

      private:
        std::weak_ptr<Listeners> listeners_;
        int id_ = 0;
    };

    [[nodiscard]] Subscription listen(std::function<void(Args...)> listener) {
        const int id = nextId_++;
        (*listeners_)[id] = std::move(listener);
        return Subscription(listeners_, id);
    }

    // Calls every listener; one may drop its own or another's subscription
    // while it is called.
    void operator()(const Args&... args) const {
        const Listeners now = *listeners_;
        for (const auto& [id, listener] : now) {
            if (listeners_->count(id) != 0) {
                listener(args...);
            }
        }
    }

  private:
    std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
    int nextId_ = 1;
};

}  // namespace app
