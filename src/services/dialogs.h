#pragma once
// The dialog service: the only way a command talks to the user.

#include <string>
#include <string_view>

namespace tavix {

class Form;

// The five forms of message box the program uses.
enum class MessageStyle {
    OkInformation,                    // OK, information icon
    YesNoExclamationDefaultNo,        // Yes/No, exclamation icon, No default
    OkCancelInformationDefaultCancel, // OK/Cancel, information icon, Cancel default
    OkCancelInformation,              // OK/Cancel, information icon, OK default
    OkPlain,                          // OK alone, no icon, the application's title
};

// The title of every message box that reports a failure.
inline constexpr std::string_view kErrorTitle = "Error";
// The title of an OkPlain box, and of a box or input box given no title of its own.
inline constexpr std::string_view kApplicationTitle = "Tavix";

enum class Answer { Ok, Cancel, Yes, No };
enum class Pointer { Default, Hourglass };

// Thrown by Dialogs::End to unwind the running handler: no further event runs.
struct ProgramEnded {};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A carriage return (code 13) in the prompt starts a new line. The title is ignored for
    // OkPlain, which shows the application's title.
    virtual Answer MessageBox(std::string_view prompt, MessageStyle style,
                              std::string_view title) = 0;
    // Cancel gives the empty text, like an empty entry.
    virtual std::string InputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultText) = 0;
    virtual void SetPointer(Pointer pointer) = 0;
    // Loads the form when it is not loaded, then shows it without blocking; a form already
    // shown comes to the front.
    virtual void Show(Form& form) = 0;
    virtual void Unload(Form& form) = 0;
    // Ends the program at once; throws ProgramEnded.
    [[noreturn]] virtual void End() = 0;
};

} // namespace tavix
