#pragma once

// Declarations of the platform services's types, for headers that only name them.

namespace engine {

class DialogService;
class Input;
class NativeDialog;
class PermissionBackend;
class PermissionCallbacks;
class Permissions;
class Screen;
class UrlOpener;
struct DialogLayout;

}  // namespace engine
