#pragma once

#include "terminal/ColorMode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// What a line feed does on its way to the terminal and there, which the
// terminal's line settings decide as much as its description: nothing the
// program relies on, the next row's start (the line settings add a carriage
// return), or one row down in the same column.
enum class LineFeed : std::uint8_t { unknown, toNextRowStart, down };

// The bytes a key of the terminal sends, by the name of its capability.
struct KeyCapability {
  std::string name;
  std::string bytes;
};

// What the display needs of a terminal's terminfo description, copied out of
// the database with the padding removed, so that nothing later depends on the
// library's current terminal.
struct TerminalCapabilities {
  std::string cursorAddress; // cup
  std::string columnAddress; // hpa, may be missing
  // Shorter moves and erasures, each of which may be missing.
  std::string rowAddress;      // vpa
  std::string cursorHome;      // home
  std::string carriageReturn;  // cr
  std::string cursorLeft;      // cub1
  std::string cursorLeftBy;    // cub
  std::string cursorRight;     // cuf1
  std::string cursorRightBy;   // cuf
  std::string cursorUp;        // cuu1
  std::string cursorUpBy;      // cuu
  std::string cursorDownBy;    // cud
  std::string clearToLineEnd;  // el
  std::string clearToEnd;      // ed
  std::string eraseCharacters; // ech
  std::string scrollRegion;    // csr
  std::string scrollForward;   // ind
  std::string scrollForwardBy; // indn
  std::string deleteLine;      // dl1
  std::string deleteLines;     // dl
  std::string insertLine;      // il1
  std::string insertLines;     // il
  std::string repeatCharacter; // rep: the character and the count
  std::string foreground;      // setaf
  std::string background;      // setab
  std::string resetAttributes; // sgr0
  std::string blink;
  std::string bold;
  std::string clearScreen;
  std::string hideCursor;    // civis
  std::string normalCursor;  // cnorm
  std::string visibleCursor; // cvvis, where the terminal cannot set the shape otherwise
  std::string cursorShape;   // Ss: DECSCUSR with one parameter
  std::string audibleBell;   // bel, may be missing
  int colors = 0;
  bool autoMargins = false;
  bool eatsNewline = false;    // xenl: the cursor waits at the last column
  bool backColorErase = false; // bce: erased cells take the current background
  bool directColor = false;    // setaf and setab take RGB values beyond the first eight
  // The terminal's default background is PC black within 10/255, as it
  // answered when asked: black can go as the default background, which
  // erasures take even without bce.
  bool blackDefaultBackground = false;
  ColorMode colorMode = ColorMode::colors8; // never automatic
  TerminfoColors describedColors;           // what the description says of colour, for the choice
  // The description shows that the terminal reads control strings, and so
  // ignores those it does not know: the XT flag, or an OSC in a capability.
  bool readsControlStrings = false;
  LineFeed lineFeed = LineFeed::unknown; // set from the line settings, not the description
  // For the keyboard: every key's string but the mouse's, in the database's
  // order, read in the same reading as the rest. The keyboard takes them.
  std::vector<KeyCapability> keys;
};

// Reads the terminfo description of `terminalName` (nullptr for $TERM), or
// throws TerminalUnavailable when there is none or it cannot address the
// cursor or show colours. The colour mode is `requested`, or where that is
// automatic the best the description and the environment show.
TerminalCapabilities loadCapabilities(const char* terminalName, const ColorEnvironment& environment,
                                      ColorMode requested = ColorMode::automatic);

// The key strings alone of `terminalName` (nullptr for $TERM), from a
// description that need not be usable; none where there is no description.
std::vector<KeyCapability> loadKeyCapabilities(const char* terminalName);

// Whether the terminfo database describes a terminal of that name.
bool hasDescription(const std::string& terminalName);

// Chooses the colours with what the terminal answered, nothing where it was
// not asked, and puts them in `capabilities`.
ColorChoice useAnswers(TerminalCapabilities& capabilities, ColorMode requested, const TerminalAnswers& answers);

// A capability with its parameters filled in, afresh each call: what is
// filled again and again is kept by its CapabilityFillings.
std::string withParameters(const std::string& capability, int first, int second = 0);

// Whether filling `capability` in may give another text for the same
// parameters: a static variable (%P and %g with a capital) outlives the call.
bool keepsStaticVariables(std::string_view capability);

// At most as many bytes as `capability` gives filled in with any parameters:
// what a weighing may pass over without filling it in. Nothing is known of
// what a condition leaves out, so a capability with one counts nothing.
std::size_t fewestBytesFilled(std::string_view capability);

// The length of `bytes` as the terminal receives them: a line feed the line
// settings turn into CR LF counts two. Sequences are weighed by this.
std::size_t bytesReceived(const TerminalCapabilities& capabilities, std::string_view bytes);

// Cursor shown in the terminal's own shape, colours reset: what the terminal
// is given back whenever the program lets go of it.
std::string restoringSequence(const TerminalCapabilities& capabilities);

} // namespace colorsetup
