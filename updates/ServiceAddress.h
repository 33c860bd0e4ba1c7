#pragma once

namespace tamsic::updates
{
// The maker's addresses, all on the web site the plug-in declares. Tests point the checker at a
// server of their own through Checker::configure instead.
inline constexpr const char* serviceAddress = WISPEL_COMPANY_WEBSITE "/api/updates";
inline constexpr const char* downloadsPage = WISPEL_COMPANY_WEBSITE "/downloads";
} // namespace tamsic::updates
