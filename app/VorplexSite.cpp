#include "VorplexSite.h"

QString SiteHost() { return QStringLiteral(VORPLEX_SITE_HOST); }
