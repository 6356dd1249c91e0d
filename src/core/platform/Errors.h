// Base of the system's exception classes; one handler can report them all.
#pragma once

#include <stdexcept>
#include <string>

namespace skiffmark {

class ESkiffmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace skiffmark
