// The readers of the bodies client posts send to the school register's routes, on any bytes. What
// they accept is the host's firm and branch, finite numbers within sense, bounded texts and no path;
// what they refuse carries a message and no row.
#include <QByteArray>
#include <QVariant>
#include <cmath>

#include "commun.h"
#include "secteurs/ecole/corps_registre_reseau.h"

namespace {
void verifierRegistre(const corpsRegistre::Lecture& l, const char* cleSuc) {
  if (!l.ok()) {
    FUZZ_EXIGER(l.ligne.isEmpty());
    FUZZ_EXIGER(l.statut == 400 || l.statut == 403 || l.statut == 413);
    return;
  }
  FUZZ_EXIGER(l.ligne.value(QStringLiteral("idm")).toString() == QLatin1String("M1"));
  FUZZ_EXIGER(l.ligne.value(QString::fromLatin1(cleSuc)).toString() == QLatin1String("S1"));
  for (auto it = l.ligne.constBegin(); it != l.ligne.constEnd(); ++it) {
    if (it.value().typeId() == QMetaType::Double) {
      const double x = it.value().toDouble();
      FUZZ_EXIGER(std::isfinite(x) && x >= 0 && x <= corpsRegistre::kMontantMax);
    } else {
      FUZZ_EXIGER(it.value().toString().size() <= corpsRegistre::kTexteMax);
    }
  }
  for (const char* c : {"code", "photo"}) {
    const QString t = l.ligne.value(QString::fromLatin1(c)).toString();
    FUZZ_EXIGER(!t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char('\\')) &&
                !t.contains(QLatin1String("..")));
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
  const QByteArray corps(reinterpret_cast<const char*>(donnees), qsizetype(taille));
  const corpsRegistre::Hote hote{QStringLiteral("M1"), QStringLiteral("S1")};
  verifierRegistre(corpsRegistre::lireApprenant(corps, hote), "id_suc");
  verifierRegistre(corpsRegistre::lireVente(corps, hote), "id_suc");
  verifierRegistre(corpsRegistre::lireTotalPaye(corps, hote), "idsuc");
  return 0;
}
