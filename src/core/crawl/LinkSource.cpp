/*
 * Maps each link source to the tag-and-attribute label shown beside a result; Unknown gets an
 * empty view and every other enumerator a fixed literal, so the returned views never dangle.
 */
#include "core/crawl/LinkSource.h"

namespace skiffmark {

std::string_view LinkSourceName(TLinkSource source)
{
    switch (source) {
    case TLinkSource::Unknown: return {};
    case TLinkSource::AnchorHref: return "a href";
    case TLinkSource::FrameSrc: return "frame src";
    case TLinkSource::ImageSrc: return "img src";
    case TLinkSource::AreaHref: return "area href";
    case TLinkSource::ScriptSrc: return "script src";
    case TLinkSource::FormAction: return "form action";
    case TLinkSource::LinkHref: return "link href";
    case TLinkSource::MetaRefresh: return "meta refresh url";
    case TLinkSource::XmlElement: return "xml link element";
    case TLinkSource::ImageSrcset: return "img srcset";
    case TLinkSource::SourceSrcset: return "source srcset";
    case TLinkSource::SourceSrc: return "source src";
    case TLinkSource::VideoPoster: return "video poster";
    case TLinkSource::CssUrlInStyleAttribute: return "css url() in style";
    case TLinkSource::CssUrlInStyleBlock: return "css url() in <style>";
    case TLinkSource::CssUrlInStyleSheet: return "css url() in style sheet";
    }
    // Reached by a value outside the enumerators, as a stored byte cast back to TLinkSource may
    // be; it reads as empty, like Unknown.
    return {};
}

}  // namespace skiffmark
