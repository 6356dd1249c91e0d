// Which tag and attribute of a page a link came from, kept with its result so
// that "Why this address?" can say where it was met.
#pragma once

#include <cstdint>
#include <string_view>

namespace skiffmark {

// Stored in a byte per result row: append only, never renumber.
enum class TLinkSource : std::uint8_t {
    Unknown = 0,
    AnchorHref,
    FrameSrc,
    ImageSrc,
    AreaHref,
    ScriptSrc,
    FormAction,
    LinkHref,
    MetaRefresh,
    XmlElement,
    ImageSrcset,
    SourceSrcset,
    SourceSrc,
    VideoPoster,
    CssUrlInStyleAttribute,
    CssUrlInStyleBlock,
    CssUrlInStyleSheet,
};

// The tag and attribute as a reader of the page names them ("img srcset",
// "css url() in style"); empty for Unknown.
std::string_view LinkSourceName(TLinkSource source);

}  // namespace skiffmark
