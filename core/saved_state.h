#pragma once
// Every key of the saved state, with its type. The store keeps integers and floats;
// a missing key reads 0 or 0.0. Booleans are stored as 1 (on) and 0 (off). Running
// totals are read afresh, added to and written back in one step on the main loop.
#include <array>
#include <string_view>

namespace sp::keys {

enum class Type { Int, Float };

struct Key {
  std::string_view name;
  Type type;
};

inline constexpr std::string_view SelectedMode = "SelectedMode";            // int: mode of the level to open next
inline constexpr std::string_view SelectedLevel = "SelectedLevel";          // int: level index within that mode
inline constexpr std::string_view SavedLevel = "SavedLevel";                // int: Shooting progress, 0..49
inline constexpr std::string_view ZombiesSavedLevel = "ZombiesSavedLevel";  // int: Zombies progress, 0..49
inline constexpr std::string_view BombSavedLevel = "BombSavedLevel";        // int: Bomb progress, 0..19
inline constexpr std::string_view ZombieModeState = "ZombieModeState";      // int: 1 = Zombies mode open
inline constexpr std::string_view Reward = "Reward";                        // int: kill coins of this level
inline constexpr std::string_view PlayerCoins = "PlayerCoins";              // int: coin balance
inline constexpr std::string_view PlayerGrenades = "PlayerGrenades";        // int: grenade stock
inline constexpr std::string_view SelectedWeapon = "SelectedWeapon";        // int: weapon index
inline constexpr std::string_view AutoShootState = "AutoShootState";        // int: 1 = auto-shoot on
inline constexpr std::string_view SoundState = "SoundState";                // int: 1 = sound on
inline constexpr std::string_view Volume = "Volume";                        // float: 0..1
inline constexpr std::string_view CollectedDay = "CollectedDay";            // int: next daily-reward day index
inline constexpr std::string_view NextDay = "NextDay";                      // int: day of the year, 1..367
// The player's own settings beside sound, auto-shoot and volume (core/game_settings.h
// reads them, with their ranges; a value out of range, NaN or of the other type reads
// as the default, is logged and is written back as the default):
//   key                 type   range            default  what
//   LookSensitivity     float  0.1 .. 4         1        times the look of mouse, pad and touch
//   InvertY             int    0, 1             0        1 = looking up and down is turned round
//   FieldOfView         float  50 .. 100        60       the camera's vertical angle, degrees
//   GraphicsQuality     int    0, 1, 2          1        low, medium, high: the renderer's costs (render/renderer.h)
//   TouchControlsSize   float  0.6 .. 1.5       1        the touch controls' scale
//   TouchControlsAlpha  float  0.2 .. 1         1        the touch controls' opacity
inline constexpr std::string_view LookSensitivity = "LookSensitivity";
inline constexpr std::string_view InvertY = "InvertY";
inline constexpr std::string_view FieldOfView = "FieldOfView";
inline constexpr std::string_view GraphicsQuality = "GraphicsQuality";
inline constexpr std::string_view TouchControlsSize = "TouchControlsSize";
inline constexpr std::string_view TouchControlsAlpha = "TouchControlsAlpha";
// The screens' language: 0 = the system's, 1 + index in content::kLanguages = that one.
inline constexpr std::string_view Language = "Language";  // int
// Key bindings, one int per action, "Bind.<Action>" = the key's code: named by the
// action table in engine/bindings.cpp (Bind.Forward .. Bind.Slot9).
// Weapon ownership keys are named by the weapon panel's list; the sniper's is fixed.
inline constexpr std::string_view Sniper = "sniper";

inline constexpr std::array<Key, 22> kAll{{
    {SelectedMode, Type::Int},
    {SelectedLevel, Type::Int},
    {SavedLevel, Type::Int},
    {ZombiesSavedLevel, Type::Int},
    {BombSavedLevel, Type::Int},
    {ZombieModeState, Type::Int},
    {Reward, Type::Int},
    {PlayerCoins, Type::Int},
    {PlayerGrenades, Type::Int},
    {SelectedWeapon, Type::Int},
    {AutoShootState, Type::Int},
    {SoundState, Type::Int},
    {Volume, Type::Float},
    {CollectedDay, Type::Int},
    {NextDay, Type::Int},
    {LookSensitivity, Type::Float},
    {InvertY, Type::Int},
    {FieldOfView, Type::Float},
    {GraphicsQuality, Type::Int},
    {TouchControlsSize, Type::Float},
    {TouchControlsAlpha, Type::Float},
    {Language, Type::Int},
}};

}  // namespace sp::keys
