/*
 * Fills the two tables that turn a content bundle into live objects. Asset kinds are registered by
 * file ending, each with a decoder that takes the file's bytes, its path and a string for the
 * reason of a failure. Component types are registered by name, and their fields are tied either to
 * a member or to a setter. Nothing is decoded while registering: the decoders and setters are
 * handed over as callables, and registerEngineTypes is the single way in.
 */
#include "engine/runtime/EngineTypes.h"

#include <map>

#include "engine/audio/AudioSource.h"
#include "engine/audio/OggFile.h"
#include "engine/audio/WavFile.h"
#include "engine/core/AssetTypes.h"
#include "engine/core/ComponentTypes.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/ModelData.h"
#include "engine/storage/Picture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/core/JsonParse.h"
#include "engine/world/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/SpriteRenderer.h"
#include "engine/world/VectorAnimation.h"
#include "engine/world/ModelInstance.h"

namespace engine {

namespace {

using Bytes = std::span<const std::uint8_t>;

// A clip is named after its file, without the folder and the ending.
std::string clipName(const std::string& path) {
    // A path without a slash is taken from its start; otherwise the + 1 steps over the slash, so
    // "sounds/door.open.ogg" becomes "door.open.ogg".
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // Only the last ending goes, so "door.open.ogg" gives "door.open". A name without a dot is
    // kept whole, as rfind then answers npos.
    return name.substr(0, name.rfind('.'));
}

// A decoder answers null for a file it cannot read and passes why on to the parser for the reason.
// Kinds that may refer to other files of the bundle also take a ReadNeighbour.
void registerAssets(AssetTypes& assets) {
    assets.add<AnimatorController>(
        ".controller", [](Bytes bytes, const std::string&, std::string& why) -> std::shared_ptr<const AnimatorController> {
            // The view needs the explicit size, as the bytes do not end in a zero. It copies
            // nothing, so it is good only as long as the bytes are.
            auto parsed = parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why);
            // Either stage can fail, and both report into the same why. Text that is not JSON
            // never reaches AnimatorController::parse.
            return parsed ? AnimatorController::parse(*parsed, why) : nullptr;
        });
    // A vector animation is a Lottie file under either of its usual names; its images may be
    // files of the bundle.
    std::function<std::shared_ptr<const VectorClip>(Bytes, const std::string&, const AssetTypes::ReadNeighbour&, std::string&)> animation =
        [](Bytes bytes, const std::string& path, const AssetTypes::ReadNeighbour& neighbours, std::string& why) {
            return VectorClip::parse(std::string(bytes.begin(), bytes.end()), path, neighbours, why);
        };
    assets.add<VectorClip>(".lottie", animation);
    assets.add<VectorClip>(".json", animation);
    // A model, binary or text; a text one's buffers and pictures are files of the bundle.
    std::function<std::shared_ptr<const ModelData>(Bytes, const std::string&, const AssetTypes::ReadNeighbour&, std::string&)> model =
        [](Bytes bytes, const std::string& path, const AssetTypes::ReadNeighbour& neighbours,
           std::string& why) -> std::shared_ptr<const ModelData> {
        // A model that was read is moved into a shared const object, so its holders share one copy
        // that they cannot change.
        auto read = ModelData::read(bytes, path, neighbours, why);
        return read ? std::make_shared<const ModelData>(std::move(*read)) : nullptr;
    };
    // The decoder is not told which ending matched: ModelData::read has to tell binary from text
    // by the bytes or the path.
    assets.add<ModelData>(".glb", model);
    assets.add<ModelData>(".gltf", model);
    auto picture = [](Bytes bytes, const std::string&, std::string& why) -> std::shared_ptr<const Picture> {
        auto decoded = Picture::decode(bytes, why);
        return decoded ? std::make_shared<const Picture>(std::move(*decoded)) : nullptr;
    };
    // Picture::decode gets no path, so only the bytes can tell a PNG from a JPEG. The ending
    // ".jpeg" is not registered here.
    assets.add<Picture>(".png", picture);
    assets.add<Picture>(".jpg", picture);
    // The decoder takes a vector, so the bytes are copied. Files that differ only in folder or
    // ending get equal clip names: "a/hit.ogg" and "b/hit.wav" are both "hit".
    assets.add<AudioClip>(".ogg", [](Bytes bytes, const std::string& path, std::string& why) -> std::shared_ptr<const AudioClip> {
        return OggFile::decode(std::vector<unsigned char>(bytes.begin(), bytes.end()), clipName(path), why);
    });
    assets.add<AudioClip>(".wav", [](Bytes bytes, const std::string& path, std::string& why) -> std::shared_ptr<const AudioClip> {
        return WavFile::decode(std::vector<unsigned char>(bytes.begin(), bytes.end()), clipName(path), why);
    });
}

// The strings are the names that content is written with, so they must stay when a C++ class or
// member is renamed; "Model" already differs from its class ModelInstance.
void registerComponents(ComponentTypes& components) {
    components.add<Camera>("Camera")
        .field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("backgroundColour", &Camera::backgroundColour);
    components.add<ModelInstance>("Model").field("model", &ModelInstance::model);
    components.add<Animator>("Animator").field("controller", &Animator::controller);
    components.add<VectorAnimationPlayer>("VectorAnimationPlayer").field("clip", &VectorAnimationPlayer::clip);
    components.add<SpriteRenderer>("SpriteRenderer")
        .field("color", &SpriteRenderer::color)
        .field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
    components.add<BoxCollider2D>("BoxCollider2D").field("size", &BoxCollider2D::size).field("offset", &BoxCollider2D::offset);
    // These fields go through the setters, so the source takes part in each change instead of
    // having a member overwritten. The std::function spells out the type of the value that the
    // field takes.
    components.add<AudioSource>("AudioSource")
        .field("clip",
               std::function<void(AudioSource&, AudioClipPtr)>([](AudioSource& s, AudioClipPtr clip) { s.setClip(std::move(clip)); }))
        .field("loop", std::function<void(AudioSource&, bool)>([](AudioSource& s, bool loop) { s.setLoop(loop); }))
        .field("volume", std::function<void(AudioSource&, float)>([](AudioSource& s, float volume) { s.setVolume(volume); }));
    components.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("screenMatchMode", std::function<void(Canvas&, std::string)>([](Canvas& c, std::string mode) {
                   static const std::map<std::string, ScreenMatchMode> kModes{{"Expand", ScreenMatchMode::Expand},
                                                                              {"Shrink", ScreenMatchMode::Shrink}};
                   auto it = kModes.find(mode);
                   // A name that is not in the map, a misspelt one or "expand" in lower case
                   // included, quietly selects MatchWidthOrHeight.
                   c.screenMatchMode = it == kModes.end() ? ScreenMatchMode::MatchWidthOrHeight : it->second;
               }))
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("turnsWithScreen", &Canvas::turnsWithScreen);
    components.add<Image>("Image")
        .field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("raycastTarget", &Image::raycastTarget);
    components.add<Text>("Text").field("text", &Text::text).field("fontSize", &Text::fontSize).field("color", &Text::color);
    using Calls = std::vector<std::function<void()>>;
    components.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", std::function<void(Button&, Calls)>([](Button& b, Calls calls) {
                   // Actions are added to those the button already has, not put in their place.
                   // The list came by value, so its calls can be moved out.
                   for (auto& call : calls) b.addClickAction(std::move(call));
               }));
}

}  // namespace

void registerEngineTypes(ComponentTypes& components, AssetTypes& assets) {
    registerAssets(assets);
    registerComponents(components);
}

}  // namespace engine
