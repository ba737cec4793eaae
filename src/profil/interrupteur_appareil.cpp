/*
 * Ties a checkbox to a stored "oui" or "non": ligne() builds the row and ecrire() does the write.
 */
#include "profil/interrupteur_appareil.h"

#include <QCheckBox>
#include <QDebug>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "profil/elements_reglage.h"
#include "profil/reglages_profil.h"
#include "ui/disposition.h"

namespace interrupteurAppareil {

// Turns a store exception into a logged warning and false, so it does not escape into the Qt slot
// that calls this.
bool ecrire(const QString& cle, bool on) {
  try {
    PreferencesStore::instance().setString(cle, on ? QStringLiteral("oui") : QStringLiteral("non"));
    return true;
  } catch (const std::exception& e) {
    qWarning().noquote()
        << QStringLiteral("Réglage %1 non enregistré : %2").arg(cle, QString::fromUtf8(e.what()));
    return false;
  }
}

QCheckBox* ligne(QWidget* parent, QVBoxLayout* l, ReglagesProfil& r, const QString& cle, const QString& titre,
                 std::function<void(bool)> apres) {
  QCheckBox* s = elementsReglage::ligneInterrupteur(parent, l, QStringLiteral("interrupteur_") + cle, titre,
                                                    {}, r.oui(cle));
  // Qt has already flipped the box when clicked arrives, so it is put back until the write
  // succeeds. setChecked() does not emit clicked, so there is no recursion. `r` is held by
  // reference and must outlive the checkbox.
  QObject::connect(s, &QCheckBox::clicked, s, [s, &r, cle, apres = std::move(apres)](bool on) {
    s->setChecked(!on);
    if (!ecrire(cle, on)) return;
    r.interrupteurs.insert(cle, on);
    s->setChecked(on);
    if (apres) apres(on);
  });
  return s;
}

QVBoxLayout* colonne(QWidget* section) {
  auto* l = disposition::colonne(section, {}, 12);
  return l;
}

}  // namespace interrupteurAppareil
