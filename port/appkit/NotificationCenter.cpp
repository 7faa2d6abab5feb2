/*
 * Keeps observers in registration order and calls the matching ones synchronously. Registration
 * yields a move-only token carrying the observer's id, and resetting or destroying that token
 * removes the entry. Handlers may add or remove observers during a post, because delivery works
 * from a list of ids gathered beforehand.
 */
#include "port/appkit/NotificationCenter.h"

#include <algorithm>
#include <utility>

namespace ns {

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : m_center(std::exchange(other.m_center, nullptr)), m_id(std::exchange(other.m_id, 0)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
  if (this != &other) {
    // Ends the observation this token already holds; overwriting it first would leave that entry
    // registered with no token.
    reset();
    m_center = std::exchange(other.m_center, nullptr);
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

void ObserverToken::reset() {
  if (m_center && m_id) m_center->removeObserver(m_id);
  m_center = nullptr;
  m_id = 0;
}

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed, so tokens in static objects can still unregister during program exit.
  static NotificationCenter* const center = new NotificationCenter;
  return *center;
}

ObserverToken NotificationCenter::observe(const std::string& name, const void* object,
                                          std::function<void(const Notification&)> handler) {
  // Ids start at 1 and are not reused, which leaves 0 to mean an inactive token.
  const uint64_t id = m_nextId++;
  m_observers.push_back({id, name, object, std::move(handler)});
  return ObserverToken(this, id);
}

void NotificationCenter::postNotificationName(const std::string& name, const void* object) {
  std::vector<uint64_t> ids;
  for (const Observer& o : m_observers)
    if (o.name == name && (o.object == nullptr || o.object == object)) ids.push_back(o.id);
  const Notification notification{name, object};
  for (uint64_t id : ids) {
    // An observer removed by an earlier one is not called.
    auto it = std::find_if(m_observers.begin(), m_observers.end(), [id](const Observer& o) { return o.id == id; });
    if (it == m_observers.end()) continue;
    // The copy keeps the running function alive if the handler erases its entry or an addition
    // reallocates the vector.
    std::function<void(const Notification&)> handler = it->handler;  // may remove itself
    handler(notification);
  }
}

void NotificationCenter::removeObserver(uint64_t id) {
  m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                   [id](const Observer& o) { return o.id == id; }),
                    m_observers.end());
}

}  // namespace ns
