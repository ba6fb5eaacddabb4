#pragma once
#include <QString>

#include <string>

// Names of layers, maps, animations and categories are stored as the workspace file has always held
// them: one byte per character, in the Windows-1252 code page. Every stored byte stands for one
// character and every character a name can hold for one byte, so a name shown and typed back gives
// the same bytes, and it is shown the same in every tree, dialog and view.

// "ERROR : This name holds characters that a workspace cannot store : <name>"
constexpr const char* kNameNotStorableText = "ERROR : This name holds characters that a workspace cannot store";

// The text of stored name bytes.
QString NameText(const std::string& name);
// The stored bytes of a typed name; false (name untouched) when the text holds a character that
// the code page has no byte for, or a NUL.
bool NameBytes(const QString& text, std::string* name);
// NameBytes, saying kNameNotStorableText with the name through the message service when it fails.
bool NameBytesOrSay(const QString& text, std::string* name);

// The text of a message or other mixed bytes: UTF-8 when they are well-formed UTF-8 (file paths),
// else the names' code page (texts that hold stored names).
QString DisplayText(const std::string& bytes);
