#pragma once

// The one-method interfaces through which an owner drives the objects it
// owns; level objects get no engine callbacks of their own.

class ManualStart {
 public:
  virtual ~ManualStart() = default;
  virtual void ManualStart() = 0;
};

class ManualUpdate {
 public:
  virtual ~ManualUpdate() = default;
  virtual void ManualUpdate() = 0;
};

class ManualFixedUpdate {
 public:
  virtual ~ManualFixedUpdate() = default;
  virtual void ManualFixedUpdate() = 0;
};

// The lower-case m is the interface's established name.
class manualLateUpdate {
 public:
  virtual ~manualLateUpdate() = default;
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
