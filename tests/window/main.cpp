#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/string.h>

#include "tests/window/toolkit.h"

namespace {

// The distribution's wx opens a modal box on a failed assertion, which would hang a
// run without a user; here it fails the running test instead.
void failOnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                  const wxString& message) {
    ADD_FAILURE_AT(file.utf8_str(), line) << "wx assertion failed in " << function.utf8_str() << ": "
                                          << condition.utf8_str() << " " << message.utf8_str();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(failOnAssert);
    addToolkitEnvironment();
    return RUN_ALL_TESTS();
}
