#pragma once

// The shelf's pages as the screen lays them out and the manager moves them: each page's
// size, the gap between two, and the height of their row. A page move steps one page and one
// gap.
namespace ShelfGeometry {

constexpr float kPageWidth = 626;
constexpr float kPageHeight = 820;
constexpr float kPageGap = 40;
constexpr float kPagesY = 20;
constexpr float kPageStep = kPageWidth + kPageGap;

}  // namespace ShelfGeometry
