#pragma once

// The one-method interfaces through which an owner drives the objects it
// owns; level objects get no engine callbacks of their own. (C++ reserves a
// class's own name for its constructors, hence the I before each.)

namespace game {

class IManualStart {
 public:
  virtual ~IManualStart() = default;
  virtual void ManualStart() = 0;
};

class IManualUpdate {
 public:
  virtual ~IManualUpdate() = default;
  virtual void ManualUpdate() = 0;
};

class IManualFixedUpdate {
 public:
  virtual ~IManualFixedUpdate() = default;
  virtual void ManualFixedUpdate() = 0;
};

class IManualLateUpdate {
 public:
  virtual ~IManualLateUpdate() = default;
  virtual void ManualLateUpdate() = 0;
};

/// A goal of the level: true once reached, and it stays true.
class GameClearFlag {
 public:
  virtual ~GameClearFlag() = default;
  virtual bool isCompleted() const = 0;
};

/// A failure of the level: true once it happened, and it stays true.
class GameOverFlag {
 public:
  virtual ~GameOverFlag() = default;
  virtual bool isFailed() const = 0;
};

}  // namespace game
