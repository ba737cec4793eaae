/*
 * Shows one card's operation sheet, which switches between a deposit counted in boxes and a
 * withdrawal of the balance. The constructor copies the rows it receives, builds both zones, then
 * calls majAffichage, which derives the visible state from `_mode`, `_occupe` and the typed box
 * count. Chip clicks, typing and setOccupe all end in that same method, so no handler updates
 * widgets on its own. The button only emits enregistrer(); the mode, the box count and the balance
 * are read back through the accessors.
 */
#include "secteurs/epargne_cartes/feuille_operation_carte.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "depenses/feuille_saisie.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"
#include "secteurs/epargne_cartes/dialogue_epargne.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"

namespace feuilleOperationCarte {
namespace {
// A checkable button flips itself on a click, before `clicked` is emitted. With auto-exclusion
// off, majAffichage is free to set each chip from `_mode`, so clicking the current chip leaves it
// checked.
QPushButton* puce(const QString& texte, const char* nom, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, "puce", QString::fromLatin1(nom));
  b->setCheckable(true);
  b->setAutoExclusive(false);
  return b;
}
}  // namespace
}  // namespace feuilleOperationCarte

// The amount label has the same object name, "valeurSolde", on each line, so a lookup by name has
// to start from the line's own widget. `bold` also gives the amount the "accent" role.
QWidget* FeuilleOperationCarte::_soldeLine(QWidget* parent, const QString& label, const QString& devise,
                                           double montant, bool bold) {
  auto* w = new QWidget(parent);
  auto* l = disposition::ligne(w, {0, 2, 0, 2});
  auto* g = libelle::simple(label, w);
  auto* d = libelle::simple(montants::formatMontant(montant, devise), w, bold ? "accent" : nullptr);
  d->setObjectName(QStringLiteral("valeurSolde"));
  QFont fg = g->font(), fd = d->font();
  fg.setBold(bold);
  fd.setWeight(bold ? QFont::Bold : QFont::Medium);
  g->setFont(fg);
  d->setFont(fd);
  l->addWidget(g);
  l->addStretch(1);
  l->addWidget(d);
  return w;
}

// `_mise` and `_devise` are read from the member `_carte`, since the parameter has been moved from
// by then. Members are initialised in the order of the header, so `_carte` must stay declared
// before them. The sheet opens on the deposit when it is allowed, and on the withdrawal in the
// other cases.
FeuilleOperationCarte::FeuilleOperationCarte(QWidget* parent, Row membre, Row carte, Row totaux,
                                             int casesUtilisees, bool peutDeposer, bool peutRetirer)
    : QDialog(parent),
      _membre(std::move(membre)),
      _carte(std::move(carte)),
      _totaux(std::move(totaux)),
      _mise(carnetEpargne::nombre(_carte.value(QStringLiteral("mise")))),
      _devise(carnetEpargne::texte(_carte, "devise")),
      _casesUtilisees(casesUtilisees),
      _peutDeposer(peutDeposer),
      _peutRetirer(peutRetirer),
      _mode(peutDeposer ? QStringLiteral("depot") : QStringLiteral("retrait")) {
  setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(
      this, QStringLiteral("feuilleOperation"),
      QStringLiteral("Opération — Carte N° ") + carnetEpargne::texte(_carte, "numero"));
  QWidget* contenu = col->parentWidget();
  const QString nom =
      (carnetEpargne::texte(_membre, "nom") + QLatin1Char(' ') + carnetEpargne::texte(_membre, "prenom"))
          .trimmed();
  auto* sous = libelle::simple(nom + QStringLiteral("  •  Mise : ") + montants::formatMontant(_mise, _devise),
                               contenu, "discret");
  sous->setObjectName(QStringLiteral("sousTitreOperation"));
  col->addWidget(sous);

  auto* puces = disposition::ligne(8);
  // A chip exists only when its right was given; otherwise its pointer stays null, which is why
  // majAffichage tests both.
  if (_peutDeposer) {
    _puceDepot = feuilleOperationCarte::puce(QStringLiteral("Dépôt"), "choixDepot", contenu);
    connect(_puceDepot, &QPushButton::clicked, this, [this] { choisirMode(QStringLiteral("depot")); });
    puces->addWidget(_puceDepot);
  }
  if (_peutRetirer) {
    _puceRetrait = feuilleOperationCarte::puce(QStringLiteral("Retrait"), "choixRetrait", contenu);
    connect(_puceRetrait, &QPushButton::clicked, this, [this] { choisirMode(QStringLiteral("retrait")); });
    puces->addWidget(_puceRetrait);
  }
  puces->addStretch(1);
  col->addLayout(puces);

  _zoneDepot = new QWidget(contenu);
  auto* ld = disposition::colonne(_zoneDepot, {0, 4, 0, 0}, 6);
  _libelleCases = libelle::simple(QString(), _zoneDepot);
  _cases = new QLineEdit(_zoneDepot);
  _cases->setObjectName(QStringLiteral("champCases"));
  _cases->setInputMethodHints(Qt::ImhDigitsOnly);
  _libelleCases->setBuddy(_cases);
  // majAffichage uses `_total` and `_bouton`, which are created further down, so the field must
  // not be given a text before the constructor has finished.
  connect(_cases, &QLineEdit::textChanged, this, [this] { majAffichage(); });
  ld->addWidget(_libelleCases);
  ld->addWidget(_cases);
  auto* boite = surface::cadre(_zoneDepot, "panneau");
  auto* lb = disposition::ligne(boite, {12, 12, 12, 12});
  lb->addWidget(libelle::simple(QStringLiteral("Montant total"), boite));
  lb->addStretch(1);
  _total = libelle::simple(QString(), boite, "accent");
  _total->setObjectName(QStringLiteral("montantTotal"));
  police::gras(_total);
  lb->addWidget(_total);
  ld->addWidget(boite);
  auto* deja = libelle::simple(
      QStringLiteral("Cases déjà déposées : ") + QString::number(_casesUtilisees) + QStringLiteral(" / 31"),
      _zoneDepot, "petit");
  deja->setObjectName(QStringLiteral("casesDeposees"));
  ld->addWidget(deja);
  col->addWidget(_zoneDepot);

  // Built whatever the rights are, like the deposit zone, because majAffichage shows or hides both
  // without testing their pointers.
  _zoneRetrait = surface::cadre(contenu, "panneau", QStringLiteral("resumeRetrait"));
  auto* lr = disposition::colonne(_zoneRetrait, {14, 14, 14, 14}, 0);
  // Reads the totals received at opening. The balance below comes from its own "solde" key and is
  // not worked out from the three lines above it.
  const auto somme = [this](const char* cle) {
    return carnetEpargne::nombre(_totaux.value(QLatin1String(cle)));
  };
  lr->addWidget(_soldeLine(_zoneRetrait, QStringLiteral("Total déposé"), _devise, somme("depot")));
  lr->addWidget(_soldeLine(_zoneRetrait, QStringLiteral("Total retiré"), _devise, somme("retrait")));
  lr->addWidget(_soldeLine(_zoneRetrait, QStringLiteral("Frais"), _devise, somme("frais")));
  auto* filet = new QFrame(_zoneRetrait);
  filet->setFrameShape(QFrame::HLine);
  lr->addWidget(filet);
  // `this->` is needed: the local variable `solde` already hides the method inside its own
  // initialiser.
  QWidget* solde = _soldeLine(_zoneRetrait, QStringLiteral("Solde à retirer"), _devise, this->solde(), true);
  solde->setObjectName(QStringLiteral("soldeARetirer"));
  lr->addWidget(solde);
  col->addWidget(_zoneRetrait);

  _bouton = new QPushButton(contenu);
  _bouton->setObjectName(QStringLiteral("boutonOperation"));
  _bouton->setMinimumHeight(48);
  connect(_bouton, &QPushButton::clicked, this, [this] {
    if (!_occupe) Q_EMIT enregistrer();
  });
  dialogueEpargne::pied(this, col, _bouton);
  majAffichage();
}

double FeuilleOperationCarte::solde() const {
  return carnetEpargne::nombre(_totaux.value(QStringLiteral("solde")));
}

// With 12 boxes used, 19 remain. A count above 31 gives 0 and a negative one gives 31, so the
// label never shows a figure outside 0 to 31.
int FeuilleOperationCarte::restant() const { return std::clamp(kCasesMax - _casesUtilisees, 0, kCasesMax); }

// The number is brought into the range of int before the cast, so a very long entry becomes the
// largest int and does not wrap round. It is not capped at restant(): typing 40 returns 40.
std::optional<int> FeuilleOperationCarte::casesSaisies() const {
  const std::optional<qint64> n = lecteurNombre::lireEntier(_cases->text());
  if (!n) return std::nullopt;
  return int(std::clamp<qint64>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void FeuilleOperationCarte::setOccupe(bool oui) {
  _occupe = oui;
  majAffichage();
}

// While busy the mode is kept, but the click has already flipped the chip, hence the refresh
// before leaving. A mode other than "depot" counts as a withdrawal, since modeDepot() compares
// with that one word.
void FeuilleOperationCarte::choisirMode(const QString& mode) {
  if (_occupe) {
    majAffichage();  // the chips keep showing the current mode
    return;
  }
  _mode = mode;
  majAffichage();
}

// Safe to call again at will: it changes neither the mode, the busy flag nor the typed text, so it
// cannot set off textChanged and call itself.
void FeuilleOperationCarte::majAffichage() {
  const bool depot = modeDepot();
  if (_puceDepot) _puceDepot->setChecked(depot);
  if (_puceRetrait) _puceRetrait->setChecked(!depot);
  _zoneDepot->setVisible(depot);
  _zoneRetrait->setVisible(!depot);
  _libelleCases->setText(QStringLiteral("Nombre de cases (max ") + QString::number(restant()) +
                         QLatin1Char(')'));
  _cases->setEnabled(!_occupe);
  // 3 boxes at a stake of 500 show 1500; an empty or unreadable entry counts as 0 boxes.
  _total->setText(montants::formatMontant(casesSaisies().value_or(0) * _mise, _devise));
  _bouton->setEnabled(!_occupe);
  _bouton->setProperty("role", depot ? "succes" : "attention");
  _bouton->setText(_occupe ? QStringLiteral("Veuillez patienter...")
                   : depot ? QStringLiteral("🐷  Enregistrer le dépôt")
                           : QStringLiteral("💵  Retirer"));
  // Qt does not re-evaluate style sheet rules based on a property when that property changes.
  // Without this pair the button could keep the colours of the previous role.
  _bouton->style()->unpolish(_bouton);
  _bouton->style()->polish(_bouton);
}
