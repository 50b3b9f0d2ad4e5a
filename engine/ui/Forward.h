#pragma once

// Declarations of the user interface's types, for headers that only name them.

namespace engine {

class Button;
class Canvas;
class Graphic;
class Image;
class ProgressBar;
class RawImage;
class Text;
class Toggle;
class UiEvents;
struct Texture;

}  // namespace engine
