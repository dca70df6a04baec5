/*
 * Installed recorders form a stack: s_current is the newest, each m_previous the one below it, and
 * the destructor pops back to that one.
 */
#include "platform/OpenGL/GLRecorder.h"

#include <algorithm>
#include <string_view>

namespace VRN {

GLRecorder* GLRecorder::s_current = nullptr;

GLRecorder::GLRecorder()
    : m_previous(s_current)
{
    s_current = this;
}

GLRecorder::~GLRecorder() { s_current = m_previous; }

std::size_t GLRecorder::count(const char* function) const
{
    // Names are compared by content, so equal literals at different addresses still match.
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [function](const Call& call) {
        return std::string_view(call.function) == function;
    }));
}

const GLRecorder::Call* GLRecorder::last(const char* function) const
{
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (std::string_view(it->function) == function)
            return &*it;
    return nullptr;
}

} // namespace VRN
