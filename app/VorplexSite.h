#pragma once
#include <QString>

// The maker's web site, chosen when the program is built; opened over https only.
QString SiteHost();
