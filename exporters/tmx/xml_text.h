#pragma once
#include <string>

// text as the value of an XML attribute: quotes, ampersands and angle brackets as entities, line
// breaks and tabs as character references (attribute values lose them otherwise), and every
// byte that XML cannot hold (other control characters, bytes that are not UTF-8) as '?'. Null
// text is empty.
std::string XmlAttribute(const char* text);
