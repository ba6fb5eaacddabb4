/*
 * Builds the exceptions of picture decoding: Decoder wraps a reason in the common prefix and
 * newline, while EndOfFile and OutOfMemory pair a code with a fixed text.
 */
#include "picture/text_exception.h"

#include <utility>

CTextException::CTextException(int32_t code, std::string text) : m_code(code), m_text(std::move(text)) {}

CTextException CTextException::Decoder(int32_t code, const std::string& reason)
{
    return CTextException(code, "Decoder error: " + reason + "\n");
}

CTextException CTextException::EndOfFile()
{
    return CTextException(kEndOfFile, "End of file reached while decoding.\n");
}

CTextException CTextException::OutOfMemory()
{
    return CTextException(kOutOfMemory, "Out of memory creating bitmap.");
}
