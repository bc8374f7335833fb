#pragma once
// The maker's web site and the addresses on it.
#include <QString>

// The maker's web site, chosen when the program is built; opened over https only.
QString SiteHost();
// "https://" + SiteHost() + Path (Path empty or beginning with "/").
QString SiteUrl(const QString &Path = QString());
