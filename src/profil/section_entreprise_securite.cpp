/*
 * Edits two strings owned by the caller: every text change is copied straight into them, so they
 * must outlive this widget, and valider checks the fields before a save.
 */
#include "profil/section_entreprise_securite.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/disposition.h"
#include "ui/erreur_champ.h"

SectionEntrepriseSecurite::SectionEntrepriseSecurite(QString* meruva, QString* mdpAdmin, QWidget* parent)
    : QWidget(parent) {
  auto* l = disposition::colonne(this, {}, 4);
  auto champ = [&](const QString& libelle, const QString& nom, QString* valeur, bool masque) {
    auto* t = new QLabel(libelle, this);
    t->setProperty("role", "discret");
    l->addWidget(t);
    auto* e = new QLineEdit(*valeur, this);
    e->setObjectName(nom);
    e->setAccessibleName(libelle);
    if (masque) e->setEchoMode(QLineEdit::Password);
    // The pointer is captured by value, because champ's own parameters end with the call.
    connect(e, &QLineEdit::textChanged, this, [valeur](const QString& v) { *valeur = v; });
    l->addWidget(e);
    return e;
  };
  _meruva = champ(QStringLiteral("Mention Meruva"), QStringLiteral("champ_meruva"), meruva, false);
  _mdpAdmin = champ(QStringLiteral("Mot de passe Admin pour suppression"), QStringLiteral("champ_mdpadmin"),
                    mdpAdmin, true);
}

bool SectionEntrepriseSecurite::valider() {
  // Both fields are tested before either is marked, so one call shows both errors.
  const bool meruvaOk = !_meruva->text().isEmpty();
  const bool mdpOk = !_mdpAdmin->text().isEmpty();
  erreurChamp::montrer(_meruva, meruvaOk ? QString() : QStringLiteral("Veuillez entrer oui ou non"));
  erreurChamp::montrer(_mdpAdmin, mdpOk ? QString() : QStringLiteral("Veuillez entrer le mot de passe"));
  return meruvaOk && mdpOk;
}

// setText emits textChanged when the text differs, which also updates the caller's string.
void SectionEntrepriseSecurite::setMdpAdmin(const QString& mdp) { _mdpAdmin->setText(mdp); }
