#pragma once
#include <string>

// text as the value of an XML attribute: quotes, ampersands and angle brackets as entities, line
// breaks and tabs as character references (attribute values lose them otherwise), and every
// byte that XML cannot hold (other control characters, bytes that are not UTF-8) as '?'. Null
// text is empty.
std::string XmlAttribute(const char* text);

// text with every byte that XmlAttribute would show as '?' replaced by replacement: text that an
// XML attribute holds as it is, so that a reader of the attribute gets these very bytes back.
std::string XmlSafeText(const std::string& text, char replacement);
