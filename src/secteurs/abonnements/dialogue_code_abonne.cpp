/*
 * Builds a small modal form around one text field and matches a code against a list of
 * subscribers. The button and the Enter key both just accept the dialog, which checks nothing
 * itself. code() then gives the text, and trouver() looks it up in rows supplied by the caller,
 * without using any state of the form.
 */
#include "secteurs/abonnements/dialogue_code_abonne.h"
#include "ui/bouton.h"
#include "ui/libelle.h"
#include "ui/saisie.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogueCodeAbonne::DialogueCodeAbonne(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dialogueCodeAbonne"));
  setWindowTitle(QStringLiteral("Scanner la carte d'un abonné"));
  setModal(true);
  setMinimumWidth(420);
  auto* l = new QVBoxLayout(this);
  auto* titre = libelle::simple(QStringLiteral("Scanner la carte d'un abonné"), this, "titre");
  l->addWidget(titre);
  auto* texte = new QLabel(QStringLiteral("Scannez la carte avec une douchette (USB/Bluetooth) ou saisissez "
                                          "le N° de l'abonné, puis validez."),
                           this);
  texte->setWordWrap(true);
  l->addWidget(texte);
  _champ = saisie::champ(this, QStringLiteral("codeAbonne"), QStringLiteral("N° de l'abonné (IU)"));
  _champ->setAccessibleName(QStringLiteral("N° de l'abonné (IU)"));
  l->addWidget(_champ);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "discret", QStringLiteral("annuler"));
  auto* valider = bouton::simple(QStringLiteral("Valider"), this, "primaire", QStringLiteral("valider"));
  rangee->addWidget(annuler);
  rangee->addWidget(valider);
  l->addLayout(rangee);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(valider, &QPushButton::clicked, this, &QDialog::accept);
  // A scanner ends its code with Enter.
  connect(_champ, &QLineEdit::returnPressed, this, &QDialog::accept);
  // A scanner types into whichever widget has the focus, so the field must have it from the start.
  _champ->setFocus();
}

// The raw text, spaces included; trouver() does the trimming.
QString DialogueCodeAbonne::code() const { return _champ->text(); }

Row DialogueCodeAbonne::trouver(const Rows& abonnes, const QString& code) {
  const QString c = code.trimmed();
  // A blank code stops here: a row without an iu reads as an empty string and would otherwise
  // match it.
  if (c.isEmpty()) return {};
  for (const Row& a : abonnes)
    if (a.value(QStringLiteral("iu")).toString() == c) return a;
  return {};
}
