#pragma once
// Named notifications about an object, delivered at once on the posting thread
// to every observer of that name and object (a null object observes all).
// observe() answers a token; the observation ends when the token goes.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ns {

struct Notification {
  std::string name;
  const void* object = nullptr;
};

class NotificationCenter;

class ObserverToken {
 public:
  ObserverToken() = default;
  ObserverToken(ObserverToken&& other) noexcept;
  ObserverToken& operator=(ObserverToken&& other) noexcept;
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;
  ~ObserverToken() { reset(); }
  void reset();
  bool isActive() const { return m_id != 0; }

 private:
  friend class NotificationCenter;
  ObserverToken(NotificationCenter* center, uint64_t id) : m_center(center), m_id(id) {}
  NotificationCenter* m_center = nullptr;
  uint64_t m_id = 0;
};

class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  [[nodiscard]] ObserverToken observe(const std::string& name, const void* object,
                                      std::function<void(const Notification&)> handler);
  void postNotificationName(const std::string& name, const void* object);
  void removeObserver(uint64_t id);
  size_t observerCount() const { return m_observers.size(); }

 private:
  struct Observer {
    uint64_t id;
    std::string name;
    const void* object;
    std::function<void(const Notification&)> handler;
  };
  std::vector<Observer> m_observers;
  uint64_t m_nextId = 1;
};

}  // namespace ns
