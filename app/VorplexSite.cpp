#include "VorplexSite.h"

QString SiteHost() { return QStringLiteral(VORPLEX_SITE_HOST); }

QString SiteUrl(const QString &Path) { return QStringLiteral("https://") + SiteHost() + Path; }
