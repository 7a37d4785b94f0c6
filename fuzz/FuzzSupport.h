#pragma once
// Shared by the fuzz entry points: a quiet engine on an in-memory store with
// the build's resources, and a check that stops the run on a broken promise.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Once per process: log echo off, in-memory settings store, resource roots,
// a clean director. Cheap after the first call.
void SetUp();

// Per input: drains the autorelease pool and resets the director.
void Reset();

std::string Text(const std::uint8_t* data, std::size_t size);

// A scratch folder of this process (made now, removed at exit).
std::string ScratchDir(const std::string& name);

// Aborts (a finding) when the condition does not hold.
void Check(bool ok, const char* what);

}  // namespace fuzzsupport

namespace fuzzsupport {

// The game on a fresh in-memory store with the desktop host (profile in a
// scratch folder), a fixed clock and a fake HTTP transport; records stored
// beforehand are what the managers load.
void GameSetUp();
// Stores a record's text as the host would have saved it.
void StoreRecord(const std::string& key, const std::string& json);
// Loads every manager as at launch.
void LoadManagers();
// Scripts a host method's answer.
void HostAnswer(const std::string& method, const std::string& answer);

}  // namespace fuzzsupport

namespace fuzzsupport {

// Stores records given one a line: the line's first byte picks the record
// (of the cloud save's thirteen), the rest is its JSON text.
void StoreRecordLines(const std::string& text);
// Steps the director frame by frame; the wall clock moves a second every 60.
void Frames(int n);
// Taps a grid of points over the whole design area, a few frames apart.
void TapAround(int columns, int rows, int framesBetween);
// Drops the lobby's layer pointers and the scene, as after a quit.
void GameTearDown();

}  // namespace fuzzsupport
