// The completions of bash, zsh and fish, each made from the option table:
// an option's value is completed by its ValueHint, pattern and format names
// come from their tables, and every shell takes pattern names in any case,
// quotes them for the word being typed and adds no space after them, so that
// ",phases=2" can follow.
#include "Docs.h"

#include "ExportFormats.h"
#include "HelpText.h"
#include "OptionTable.h"
#include "PatternCatalogue.h"

#include <sstream>

namespace brevolin::docs {

using cli::OptionRow;
using cli::optionTable;
using cli::ValueHint;

std::vector<std::string> patternNames() {
    std::vector<std::string> out;
    for (const PatternRow &row : patternTable)
        out.emplace_back(row.name);
    return out;
}

std::vector<std::string> formatNames() {
    std::vector<std::string> out;
    for (int i = 0; i < kAllFormatCount; ++i)
        out.emplace_back(formatRow(i).cliName);
    return out;
}

// Wraps the text in POSIX single quotes, and each quote inside becomes '\'' (close the quote, add
// an escaped quote, reopen it). Example: it's becomes 'it'\''s'. The bash arrays, the zsh
// _arguments specs and the fish arguments all read this form.
std::string singleQuoted(const std::string &text) {
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Takes the first clause of the expanded help: it cuts at the earliest of ". ", "; ", ": ", " ("
// or a newline, then drops a final full stop. Example: "Write to FILE (default stdout)." gives
// "Write to FILE". A stop that is absent makes find return npos, which min ignores, so help with
// no stop is kept whole apart from a trailing '.'.
std::string shortHelp(const OptionRow &row) {
    const std::string help = cli::expandHelp(row.help);
    std::size_t end = help.size();
    for (const char *stop : {". ", "; ", ": ", " (", "\n"})
        end = std::min(end, help.find(stop));
    std::string out = help.substr(0, end);
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return out;
}

namespace {

// The separator goes only between words, never before the first, and an empty list gives the empty
// string.
std::string joined(const std::vector<std::string> &words, const std::string &between) {
    std::string out;
    for (const std::string &w : words)
        out += (out.empty() ? "" : between) + w;
    return out;
}

// Each name is single-quoted so that names holding spaces or shell characters stay one array
// element or one argument.
std::vector<std::string> quotedAll(const std::vector<std::string> &words) {
    std::vector<std::string> out;
    for (const std::string &w : words)
        out.push_back(singleQuoted(w));
    return out;
}

// Splits on whitespace the way operator>> does, so runs of blanks and leading or trailing space
// give no empty words.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> out;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Goes straight after each script's first line, so zsh's #compdef line stays first.
constexpr const char *kWritten =
    "\n# Written by brevolin-docs from the generator's own option, pattern and\n"
    "# format tables when Brevolin is built: change those, not this file.\n";

} // namespace

// Builds the options array from each long name and, where there is one, its "-x" short form. The
// completion function's case statement has one arm per kind of value, and each arm returns once it
// has filled COMPREPLY.
std::string bashCompletion() {
    std::vector<std::string> options;
    for (const OptionRow &row : optionTable()) {
        options.emplace_back(row.name);
        // A shortName of 0 means the option has no short form.
        if (row.shortName != 0)
            options.push_back(std::string("-") + row.shortName);
    }
    std::ostringstream out;
    out << "# bash completion for brevolin-cli." << kWritten << "\n";
    out << "_brevolin_cli_options=(" << joined(options, " ") << ")\n";
    out << "_brevolin_cli_formats=(" << joined(formatNames(), " ") << ")\n";
    out << "_brevolin_cli_patterns=(\n    " << joined(quotedAll(patternNames()), "\n    ")
        << "\n)\n";
    // This raw text opens the case statement, and the esac written after the loops closes it, so
    // everything emitted in between becomes its arms.
    out << R"(
# The long option an abbreviation stands for, as the generator reads it: an
# exact name, else the one option that starts with it.
_brevolin_cli_option() {
    REPLY=$1
    [[ $1 == --?* ]] || return
    local name found=
    for name in "${_brevolin_cli_options[@]}"; do
        [[ $name == "$1" ]] && return
        if [[ $name == "$1"* ]]; then
            [[ -n $found ]] && return
            found=$name
        fi
    done
    [[ -n $found ]] && REPLY=$found
}

# The text a shell word stands for as far as it is typed: its quotes and
# backslashes taken away, an unfinished quote read to its end. The word
# starts inside the quote $2 (none, ' or "); the quote it ends inside is left
# in _brevolin_cli_quote.
_brevolin_cli_dequote() {
    local word=$1 quote=${2:-} c i
    REPLY=
    for ((i = 0; i < ${#word}; i++)); do
        c=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else REPLY+=$c; fi
        elif [[ $c == '\' ]]; then
            ((i++))
            REPLY+=${word:i:1}
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then quote=; else REPLY+=$c; fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        else
            REPLY+=$c
        fi
    done
    _brevolin_cli_quote=$quote
}

# The words that start with what is typed, in any case.
_brevolin_cli_matching() {
    local cur=$1 word
    shift
    for word; do
        [[ ${word,,} == "${cur,,}"* ]] && COMPREPLY+=("$word")
    done
}

# --wave: the patterns whose names start with what is typed, in any case, and
# expr= to start a formula. Readline quotes the names for the word's own
# quoting; no space follows, so that ,phases=2 can. Readline replaces only
# the part of the word after its last quote (its second argument), so each
# name is offered from there on.
_brevolin_cli_wave() {
    local full text prefix name
    _brevolin_cli_dequote "$1"
    full=$REPLY
    # Readline's part starts inside the quote the word ends in.
    _brevolin_cli_dequote "$2" "$_brevolin_cli_quote"
    text=$REPLY
    [[ $full == *"$text" ]] || return
    prefix=${full%"$text"}
    for name in "${_brevolin_cli_patterns[@]}"; do
        [[ ${name,,} == "${full,,}"* ]] && COMPREPLY+=("${name:${#prefix}}")
    done
    compopt -o nospace
    if ((${#COMPREPLY[@]})); then
        [[ expr= == "${full,,}"* ]] && COMPREPLY+=("expr=")
        compopt -o filenames
    elif [[ expr= == "${full,,}"* ]]; then
        name=expr=
        COMPREPLY=("${name:${#prefix}}")
    fi
}

_brevolin_cli() {
    local cur prev words cword split
    # -n : keeps "Bonus F(x): ..." one word, as the shell reads it.
    _init_completion -s -n : || return
    local option
    _brevolin_cli_option "$prev"
    option=$REPLY
    case $option in
)";
    // One branch per kind of value, naming every option that takes it.
    const struct {
        // The kind of value that every option sharing this arm takes.
        ValueHint hint;
        // The bash command this arm runs to fill COMPREPLY; "$2" is the word bash hands a -F
        // function as the one being completed.
        std::string action;
    } branches[] = {
        {ValueHint::DesignFile, "_filedir brevolin"},
        {ValueHint::File, "_filedir"},
        {ValueHint::Format, "_brevolin_cli_matching \"$cur\" \"${_brevolin_cli_formats[@]}\""},
        {ValueHint::Pattern, "_brevolin_cli_wave \"$cur\" \"$2\""},
        {ValueHint::None, ": # a number or a name of the user's own: nothing to offer"},
    };
    // Collects the long and short names of every value-taking option with this hint, and skips the
    // arm when there are none so the case never gets an empty pattern. Example: a Format option
    // --format with short name f gives "--format | -f)".
    for (const auto &branch : branches) {
        std::vector<std::string> names;
        for (const OptionRow &row : optionTable())
            if (row.takesValue() && row.hint == branch.hint) {
                names.emplace_back(row.name);
                if (row.shortName != 0)
                    names.push_back(std::string("-") + row.shortName);
            }
        if (!names.empty())
            out << "        " << joined(names, " | ") << ")\n            " << branch.action
                << "\n            return\n            ;;\n";
    }
    // Each Words option gets its own arm because each has its own word list. Words options never
    // match the shared arms, since the branches table has no Words entry.
    for (const OptionRow &row : optionTable())
        if (row.hint == ValueHint::Words)
            out << "        " << row.name << ")\n            _brevolin_cli_matching \"$cur\" "
                << joined(wordsOf(row.words), " ") << "\n            return\n            ;;\n";
    // After the case, $split (from _init_completion -s) is true when the word came from splitting
    // --opt=value, and then nothing more is offered. A word starting with '-' gets the option
    // names; any other word gets file names, but only once --update or --check appears among the
    // words.
    out << R"(    esac
    $split && return
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${_brevolin_cli_options[*]}" -- "$cur"))
    elif [[ " ${words[*]} " == *" --update "* || " ${words[*]} " == *" --check "* ]]; then
        # The source files whose marked blocks to rebuild or check.
        _filedir
    fi
} && complete -F _brevolin_cli brevolin-cli
)";
    return out.str();
}

namespace {

// A hint for zsh's _arguments, inside its [...]: no brackets, colons escaped.
std::string zshDescription(const OptionRow &row) {
    // Brackets become parentheses because a ']' would end the _arguments description. Colons and
    // backslashes get a backslash in front. Example: "range[0:9]" becomes "range(0\:9)".
    std::string out;
    for (const char c : shortHelp(row)) {
        if (c == '[' || c == ']')
            out += c == '[' ? '(' : ')';
        else if (c == ':' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out;
}

} // namespace

// Writes two helper functions, then one _arguments call with a spec per option, ending in the spec
// for trailing source files.
std::string zshCompletion() {
    std::ostringstream out;
    out << "#compdef brevolin-cli\n# zsh completion for brevolin-cli." << kWritten << "\n";
    out << "# Names in any case (the generator takes them so), quoted as the word is,\n"
           "# and no space after a pattern, so that ,phases=2 can follow.\n";
    // The -M matcher lets lower case match upper case and the reverse, and -S '' gives an empty
    // suffix so no space follows. expr= is offered alongside the pattern names.
    out << "_brevolin_cli_patterns() {\n"
           "    local -a names\n"
           "    names=(\n        "
        << joined(quotedAll(patternNames()), "\n        ")
        << "\n    )\n"
           "    compadd -M 'm:{[:lower:][:upper:]}={[:upper:][:lower:]}' -S '' -- $names expr=\n"
           "}\n\n";
    out << "_brevolin_cli_formats() {\n"
           "    compadd -M 'm:{[:lower:][:upper:]}={[:upper:][:lower:]}' -- "
        << joined(formatNames(), " ") << "\n}\n\n";
    // -s lets single-letter options be bundled in one word, and -S makes "--" end the options.
    out << "_arguments -s -S";
    for (const OptionRow &row : optionTable()) {
        // What follows the option's names: its hint, and how its value is completed.
        std::string rest = "[" + zshDescription(row) + "]";
        // Only a value-taking option gets the ":message:action" part; any other option's spec ends
        // with its description.
        if (row.takesValue()) {
            std::string action;
            switch (row.hint) {
            case ValueHint::File:
                action = "_files";
                break;
            case ValueHint::DesignFile:
                action = "_files -g \"*.brevolin(-.)\"";
                break;
            case ValueHint::Format:
                action = "_brevolin_cli_formats";
                break;
            case ValueHint::Pattern:
                action = "_brevolin_cli_patterns";
                break;
            case ValueHint::Words:
                action = "(" + std::string(row.words) + ")";
                break;
            // An action that is a single space makes zsh show the message but offer no words.
            case ValueHint::None:
                action = " ";
                break;
            }
            // The spec becomes "[description]:VALUE:action", where valueName is the message zsh
            // shows while the value is typed.
            rest += ":" + std::string(row.valueName) + ":" + action;
        }
        const std::string name(row.name);
        // A trailing "=" on the long name lets the value come either as --opt=value or as the next
        // word.
        const std::string assign = row.takesValue() ? "=" : "";
        std::string argument;
        if (row.shortName != 0) {
            // '(-o --output)'{-o+,--output=}'[...]...': either name, not both.
            const std::string shortName = std::string("-") + row.shortName;
            // The braces expand into two specs, one per name, each excluding both names so only
            // one can be given. The "+" after the short name lets the value follow it directly or
            // come as the next word.
            argument = singleQuoted("(" + shortName + " " + name + ")") + "{" + shortName +
                       (row.takesValue() ? "+" : "") + "," + name + assign + "}" +
                       singleQuoted(rest);
        } else {
            argument = singleQuoted(name + assign + rest);
        }
        out << " \\\n    " << argument;
    }
    // --update and --check take the source files after the options.
    out << " \\\n    '*:source file:_files'\n";
    return out.str();
}

// A helper function prints the pattern names one per line, plus expr=. complete -f then turns file
// completion off by default, and one complete line follows for each option.
std::string fishCompletion() {
    std::ostringstream out;
    out << "# fish completion for brevolin-cli." << kWritten << "\n";
    out << "function __brevolin_cli_patterns\n    printf '%s\\n' \\\n        "
        << joined(quotedAll(patternNames()), " \\\n        ") << " \\\n        expr=\nend\n\n";
    out << "# No file names, but where an option takes one.\ncomplete -c brevolin-cli -f\n";
    for (const OptionRow &row : optionTable()) {
        out << "complete -c brevolin-cli";
        if (row.shortName != 0)
            out << " -s " << row.shortName;
        // substr(2) drops the first two characters, taking row.name to start with "--".
        out << " -l " << row.name.substr(2);
        // An option that takes no value is handled as None, so its line gets neither -r nor -x.
        switch (row.takesValue() ? row.hint : ValueHint::None) {
        case ValueHint::File:
            // -r makes an argument required, and -F turns file completion back on for this option
            // despite the global -f.
            out << " -r -F";
            break;
        case ValueHint::DesignFile:
            out << " -r -F";
            break;
        case ValueHint::Format:
            // -x means -r and -f together. The list goes to -a as one quoted string, which fish
            // splits on spaces.
            out << " -x -a " << singleQuoted(joined(formatNames(), " "));
            break;
        case ValueHint::Pattern:
            out << " -x -a '(__brevolin_cli_patterns)'";
            break;
        case ValueHint::Words:
            out << " -x -a " << singleQuoted(std::string(row.words));
            break;
        case ValueHint::None:
            // A value-taking None option gets -x alone, so an argument is required but nothing is
            // offered.
            if (row.takesValue())
                out << " -x";
            break;
        }
        out << " -d " << singleQuoted(shortHelp(row)) << "\n";
    }
    // The -n condition offers files only once --update or --check has been seen.
    out << "# The source files of --update and --check.\n"
           "complete -c brevolin-cli -n '__fish_seen_argument -l update -l check' -F\n";
    return out.str();
}

} // namespace brevolin::docs
