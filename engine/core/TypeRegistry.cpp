/*
 * Keeps two tables, name to entry and C++ type to name, so that a component can be looked up from
 * either side. Finding by component goes through its name.
 */
#include "engine/core/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/core/Transform.h"

namespace engine {

TypeRegistry::Tables& TypeRegistry::tables() {
  // Built on first use, so registrars that run during static initialisation find it ready in
  // whatever order they run.
  static Tables t;
  return t;
}

void TypeRegistry::Register(Entry entry, std::type_index type) {
  auto& t = tables();
  t.names[type] = entry.name;
  // Registering a name again replaces its entry.
  t.byName[entry.name] = std::move(entry);
}

const TypeRegistry::Entry* TypeRegistry::Find(const std::string& name) {
  auto& t = tables();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : &it->second;
}

const TypeRegistry::Entry* TypeRegistry::Find(const Component& component) {
  auto& t = tables();
  auto it = t.names.find(std::type_index(typeid(component)));
  return it == t.names.end() ? nullptr : Find(it->second);
}

std::string TypeRegistry::NameOf(const Component& component) {
  auto& t = tables();
  auto it = t.names.find(std::type_index(typeid(component)));
  if (it != t.names.end()) return it->second;
  int status = 0;
  // An unregistered type falls back to its demangled C++ name; the buffer comes from malloc, hence
  // std::free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : typeid(component).name();
}

}  // namespace engine
