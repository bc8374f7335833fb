// The maker's web addresses, built from the host chosen at build time.
#include "VorplexSite.h"

QString SiteHost() { return QStringLiteral(VORPLEX_SITE_HOST); }

QString SiteUrl(const QString &Path) { return QStringLiteral("https://") + SiteHost() + Path; }
