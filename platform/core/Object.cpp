/*
 * Numbers objects and clears the flag that their Refs share.
 */
#include "platform/core/Object.h"

namespace {
std::uint64_t gNextId = 1;
}

Object::Object() : alive_(std::make_shared<bool>(true)), id_(gNextId++) {}

Object::~Object() { *alive_ = false; }
