/*
 * Allocates simdjson's parser state for the windowed walk and turns its error codes into
 * Malformed.
 */
#include "features/sync/upload/TokenIndex.h"

namespace velto::upload {

void TokenIndex::reserve(size_t length, size_t window)
{
    // The last window may reach window + padding, and the walk asks for another padding above it.
    m_capacity = std::max(length, window + simdjson::SIMDJSON_PADDING) + simdjson::SIMDJSON_PADDING;
    const auto error = simdjson::get_active_implementation()->create_dom_parser_implementation(m_capacity, kMaxDepth, m_parser);
    if (error)
        fail(error);
}

void TokenIndex::fail(simdjson::error_code error)
{
    throw Malformed{QString::fromUtf8(simdjson::error_message(error))};
}

}  // namespace velto::upload
