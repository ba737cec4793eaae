/*
 * Shows the short notices of the settings sections and remembers the last one in a variable shared
 * by the whole process. montrer climbs from the calling section to the marked screen, or to the
 * window when none is marked, and opens the bar there. firmeTableLocale and avertirRefusOption put
 * their messages through montrer, so a hidden caller shows and records nothing.
 */
#include "profil/notice_profil.h"

#include <QColor>
#include <QWidget>

#include "core/preferences_store.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

namespace {
noticeProfil::Notice derniereNoticeProfil;
// Marked on the screen rather than known by its class: the screen includes its sections.
constexpr const char* kHoteNoticeProfil = "noticeProfil.hote";

QColor fondNoticeProfil(noticeProfil::Ton ton) {
  switch (ton) {
    case noticeProfil::Ton::Succes:
      return QColor(0x1B, 0x5E, 0x20);  // dark green
    case noticeProfil::Ton::Attention:
      return QColor(0xA8, 0x45, 0x00);  // dark orange
    case noticeProfil::Ton::Refus:
      return QColor(0x8E, 0x1B, 0x1B);  // dark red
    case noticeProfil::Ton::Erreur:
      return theme::kRougeErreur;
    case noticeProfil::Ton::Defaut:
      break;
  }
  // Defaut ends here with an invalid QColor, which stands for no colour asked.
  return {};
}
}  // namespace

namespace noticeProfil {

void accueillir(QWidget* ecran) { ecran->setProperty(kHoteNoticeProfil, true); }

void montrer(QWidget* depuis, const QString& texte, Ton ton, int dureeMs) {
  if (!depuis || !depuis->isVisible()) return;
  // Kept only after the visibility test, so derniere never gives a notice that was dropped.
  derniereNoticeProfil = {texte, ton, dureeMs};
  QWidget* ecran = depuis;
  // The climb stops at a window even without the mark, so the notice stays in the window it was
  // asked from.
  while (ecran->parentWidget() && !ecran->isWindow() && !ecran->property(kHoteNoticeProfil).toBool())
    ecran = ecran->parentWidget();
  BarreMessage::montrer(ecran, texte, dureeMs, fondNoticeProfil(ton));
}

Notice derniere() { return derniereNoticeProfil; }

std::optional<QString> firmeTableLocale(QWidget* depuis, const QString& internetSeul) {
  auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  if (idm.isEmpty()) {
    montrer(depuis, QStringLiteral("Erreur: IDM non trouvé"));
    return std::nullopt;
  }
  if (prefs.texte(QStringLiteral("internet_only")) == QLatin1String("oui")) {
    montrer(depuis, internetSeul);
    return std::nullopt;
  }
  return idm;
}

void avertirRefusOption(QWidget* depuis, const QString& message) {
  const QString m = message.trimmed();
  montrer(depuis,
          m.isEmpty()
              ? QStringLiteral("Le serveur a refusé le changement. L'interrupteur a été remis comme avant.")
              : m + QStringLiteral("\nL'interrupteur a été remis comme avant."),
          Ton::Refus, 8000);
}
void oublier() { derniereNoticeProfil = {}; }

}  // namespace noticeProfil
