/*
 * Assembles the cards, buttons and form dialogs of a configuration screen from the shared
 * interface helpers, and ties their clicks to callbacks supplied by the caller. Nothing is kept
 * between calls. A form starts with nouveauDialogue, whose vertical layout takes the fields, and
 * ends with boutonsForm, which relies on that same layout. choisirDate is the one asynchronous
 * piece: it waits for the picker and reports through its callback.
 */
#include "secteurs/ecole/config_presence_ecole_widgets.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/serveur_client.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace cpe {

QLabel* texteVide(const QString& texte, QWidget* parent) {
  auto* l = libelle::enveloppe(texte, parent, "discret");
  l->setObjectName(QStringLiteral("listeVide"));
  l->setAlignment(Qt::AlignCenter);
  return l;
}

QWidget* carteLigne(const QString& icone, const QString& titre, const QString& ligne, const char* nom,
                    const char* nomSupprimer, QWidget* parent, std::function<void()> supprimer) {
  auto* carte = carte::cadre(parent, QString::fromLatin1(nom));
  auto* l = disposition::ligne(carte, {12, 8, 8, 8});
  auto* i = libelle::enveloppe(icone, carte);
  // The icon stays on one line, so the stretching text column beside it cannot squeeze it into a
  // wrap.
  i->setWordWrap(false);
  l->addWidget(i);
  auto* textes = disposition::colonne(2);
  auto* t = libelle::enveloppe(titre, carte, "sous-titre");
  t->setObjectName(QStringLiteral("titreCarte"));
  textes->addWidget(t);
  auto* s = libelle::enveloppe(ligne, carte, "petit");
  s->setObjectName(QStringLiteral("ligneCarte"));
  textes->addWidget(s);
  // Stretch 1 gives the texts all the spare width, which keeps the delete button at the right
  // edge.
  l->addLayout(textes, 1);
  auto* b = bouton::simple(QStringLiteral("🗑"), carte, "danger", QString::fromLatin1(nomSupprimer));
  b->setToolTip(QStringLiteral("Supprimer"));
  b->setAccessibleName(QStringLiteral("Supprimer"));
  // The callback is copied into the connection and dies with the card. It must not be empty:
  // calling an empty std::function throws.
  QObject::connect(b, &QPushButton::clicked, carte, [supprimer] { supprimer(); });
  l->addWidget(b);
  return carte;
}

QPushButton* boutonFlottant(const QString& texte, const char* nom, QWidget* parent,
                            std::function<void()> action) {
  auto* b = bouton::simple(texte, parent, "primaire", QString::fromLatin1(nom));
  b->setProperty("forme", "pilule");
  b->setMinimumHeight(44);
  QObject::connect(b, &QPushButton::clicked, b, [action] { action(); });
  return b;
}

// The parent is the top-level window, not the screen itself. Closing the dialog only hides it, so
// it lives until the caller deletes it or that window goes.
QDialog* nouveauDialogue(QWidget* ecran, const char* nom, const QString& titre) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(QString::fromLatin1(nom));
  d->setWindowTitle(titre);
  d->setModal(true);
  d->setMinimumWidth(380);
  auto* l = disposition::colonne(d, {22, 18, 22, 16}, 12);
  l->addWidget(libelle::enveloppe(titre, d, "titre"));
  return d;
}

// Only "Annuler" is wired here. "Ajouter" comes back unconnected, so each form decides what to
// check before it closes. Call this after adding the fields, since the row goes to the bottom; the
// suffix "x" names the buttons "annuler_x" and "ajouter_x".
QPushButton* boutonsForm(QDialog* d, const char* suffixe) {
  auto* ligne = new QHBoxLayout;
  ligne->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret",
                                 QStringLiteral("annuler_") + QLatin1String(suffixe));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* ajouter = bouton::simple(QStringLiteral("Ajouter"), d, "primaire",
                                 QStringLiteral("ajouter_") + QLatin1String(suffixe));
  ligne->addWidget(annuler);
  ligne->addWidget(ajouter);
  // The dialog must already have a QVBoxLayout, as nouveauDialogue gives it; with any other layout
  // the cast yields null.
  qobject_cast<QVBoxLayout*>(d->layout())->addLayout(ligne);
  clavier::actionPrincipale(d, ajouter);
  return ajouter;
}

// Parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> choisirDate(QPointer<QWidget> parent, QString titre, QString valeur, QDate min,
                          std::function<void(QString)> action) {
  QDate depart = QDate::fromString(valeur, Qt::ISODate);
  if (!depart.isValid()) depart = horloge::maintenant().date();
  const auto d = co_await dialogueDate::choisir(parent, titre, depart, min, QDate(2100, 1, 1));
  // The parent may be destroyed while the picker is open, which the QPointer reveals. In that
  // case, or when no date was chosen, the action is not called.
  if (parent && d) action(d->toString(formatsDate::kJourStocke));
}
}  // namespace cpe
