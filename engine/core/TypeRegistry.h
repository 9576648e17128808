/*
 * Ties a component type to a name and to type-erased functions that create, read and write it. A
 * static registrar object calls the template Register, which wraps T in lambdas taking Component
 * references and stores them as an Entry. Callers then look up the Entry by name or by component
 * and need not know T.
 */
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace engine {

/// Component types by the names templates use, with their serialised fields.
class TypeRegistry {
 public:
  struct Entry {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    CallbackMask callbacks = 0;
    /// Reads fields from `in`; reports unknown members to ctx.
    std::function<void(Component&, const Json& in, ReadContext& ctx)> read;
    std::function<void(const Component&, Json& out)> write;
  };

  static void Register(Entry entry, std::type_index type);
  static const Entry* Find(const std::string& name);
  static const Entry* Find(const Component& component);
  static std::string NameOf(const Component& component);

  template <class T>
  static void Register(const std::string& name) {
    Entry entry;
    entry.name = name;
    entry.callbacks = DetectCallbacks<T>();
    // Without a default constructor, create stays empty, so test it before calling.
    if constexpr (std::is_default_constructible_v<T>) {
      entry.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    entry.read = [](Component& c, const Json& in, ReadContext& ctx) {
      // The cast to T is valid only for a component of the registered type. The two names passed
      // below belong to the component node itself, so they aren't reported as unknown fields.
      FieldReader reader(in, ctx);
      if constexpr (Reflected<T>) static_cast<T&>(c).VisitFields(reader);
      reader.FailOnUnknown({"type", "enabled"});
    };
    entry.write = [](const Component& c, Json& out) {
      if constexpr (Reflected<T>) {
        FieldWriter writer(out);
        // One non-const VisitFields serves both reading and writing, so the const has to be cast
        // away here.
        const_cast<T&>(static_cast<const T&>(c)).VisitFields(writer);
      }
    };
    Register(std::move(entry), std::type_index(typeid(T)));
  }

 private:
  struct Tables {
    std::map<std::string, Entry> byName;
    std::map<std::type_index, std::string> names;
  };
  static Tables& tables();
};

template <class T>
struct TypeRegistrar {
  explicit TypeRegistrar(const char* name) { TypeRegistry::Register<T>(name); }
};

}  // namespace engine

/// In a component's source file, at namespace scope of its namespace:
///   REGISTER_COMPONENT(PlayerMain)
#define REGISTER_COMPONENT(Type) \
  static const ::engine::TypeRegistrar<Type> ENGINE_PP_CAT(engineTypeRegistrar_, __LINE__){#Type};
// For a template name that differs from the class name.
#define REGISTER_COMPONENT_AS(Type, Name) \
  static const ::engine::TypeRegistrar<Type> ENGINE_PP_CAT(engineTypeRegistrar_, __LINE__){Name};
