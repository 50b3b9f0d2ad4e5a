#pragma once

// Declarations of the core's types, for headers that only name them.

namespace engine {

class Clock;
class Component;
class Engine;
class FrameTime;
class GameObject;
class Log;
class Scene;
class SceneLoad;
class SceneManager;
class Task;
class TaskScheduler;
class Trace;
class Transform;
struct Color;
struct LocalTime;
struct Quat;
struct Rect;
struct Vec2;
struct Vec3;

}  // namespace engine
