/*
 * Provides the shared parts of the gym attendance screens: a day bar, a list shown as table or
 * cards, the lookup of a scanned person, the recording of a visit and the offer of a generated
 * document. ListePresencesSalle is built in two steps, barreJour and pile, which create the
 * widgets that dessiner fills. Choosing a day does not redraw the list directly; it calls back the
 * screen, which supplies the rows. The coroutines guard the screen with a QPointer where they use
 * it after a wait.
 */
#include "secteurs/salle_sport/pointage_salle.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "secteurs/salle_sport/feuille_salle.h"
#include "secteurs/salle_sport/regles_salle.h"
#include "ui/avis.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/theme.h"

// Makes an empty table that can be neither edited nor selected. The last column stretches over the
// remaining width, whatever width it is given.
QTableWidget* tableSalle(QWidget* parent, const char* nom, const QStringList& entetes) {
  auto* t = new QTableWidget(0, int(entetes.size()), parent);
  t->setObjectName(QString::fromLatin1(nom));
  t->setHorizontalHeaderLabels(entetes);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->setFrameShape(QFrame::NoFrame);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

namespace pointageSalle {
namespace {
QCoro::Task<> demanderJour(QWidget* ecran, QDate jour, std::function<void(QDate)> choisi) {
  QPointer<QWidget> garde(ecran);
  const std::optional<QDate> d = co_await dialogueDate::choisir(ecran, QStringLiteral("Jour des présences"),
                                                                jour, QDate(2020, 1, 1), QDate(2100, 1, 1));
  // The callback is skipped on cancel, and also when the screen has gone, since it may refer to
  // that screen.
  if (garde && d) choisi(*d);
}

QWidget* cartePresence(QWidget* parent, const ListePresencesSalle::Ligne& l) {
  auto* carte = carte::cadre(parent, l.nomCarte);
  auto* lc = disposition::ligne(carte, {14, 10, 14, 10});
  auto* badge = libelle::enveloppe(QStringLiteral("✓"), carte);
  badge->setFixedSize(34, 34);
  badge->setAlignment(Qt::AlignCenter);
  // The radius of 17 is half the fixed side of 34, which turns the square label into a disc.
  badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 17px; font-weight: bold;")
                           .arg(theme::kVertSucces.name()));
  lc->addWidget(badge);
  auto* textes = new QVBoxLayout;
  auto* nom = libelle::enveloppe(l.nom, carte);
  police::gras(nom);
  textes->addWidget(nom);
  textes->addWidget(libelle::enveloppe(l.source, carte, "discret"));
  lc->addLayout(textes, 1);
  lc->addWidget(libelle::enveloppe(l.heure, carte));
  return carte;
}
}  // namespace
}  // namespace pointageSalle

QHBoxLayout* ListePresencesSalle::barreJour(QWidget* ecran, QWidget* parent, const Noms& noms,
                                            const QString& aideJour, const QString& tache,
                                            std::function<void(QDate)> choisi) {
  auto* barre = new QHBoxLayout;
  _jour = new QPushButton(parent);
  _jour->setObjectName(QString::fromLatin1(noms.jour));
  if (!aideJour.isEmpty()) _jour->setAccessibleName(aideJour);
  _jour->setProperty("role", "secondaire");
  // The connection ends with the button or the screen, not with this object, so this list must
  // live as long as they do. _jourAffiche is read at the click, so the dialog opens on the day
  // last drawn.
  QObject::connect(_jour, &QPushButton::clicked, ecran, [this, ecran, tache, choisi] {
    lancerTache(pointageSalle::demanderJour(ecran, _jourAffiche, choisi), tache);
  });
  barre->addWidget(_jour);
  barre->addStretch(1);
  _compte = libelle::enveloppe({}, parent, "discret");
  _compte->setObjectName(QString::fromLatin1(noms.compte));
  _compte->setWordWrap(false);
  barre->addWidget(_compte);
  return barre;
}

QStackedWidget* ListePresencesSalle::pile(QWidget* parent, const Noms& noms, const QString& vide,
                                          const QStringList& entetes, const QList<int>& largeurs,
                                          QMargins margesCartes, int espacementCartes) {
  // The order of the pages matters: empty message at 0, table at 1, cards at 2. basculer selects
  // the last two by index.
  _pile = new QStackedWidget(parent);
  _vide = libelle::enveloppe(vide, _pile, "discret");
  _vide->setObjectName(QString::fromLatin1(noms.vide));
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);
  _tableau = tableSalle(_pile, noms.tableau, entetes);
  for (int c = 0; c < largeurs.size(); ++c) _tableau->setColumnWidth(c, largeurs[c]);
  _pile->addWidget(_tableau);
  auto* defile = defilement::zone(_pile);
  _porteur = new QWidget(defile);
  _porteur->setObjectName(QString::fromLatin1(noms.cartes));
  _cartes = disposition::colonne(_porteur, margesCartes);
  // A negative value keeps the spacing that the layout already has.
  if (espacementCartes >= 0) _cartes->setSpacing(espacementCartes);
  defile->setWidget(_porteur);
  _pile->addWidget(defile);
  return _pile;
}

// Needs barreJour and pile to have run, as it writes to the widgets they create. Table and cards
// are both filled, so basculer can change view later without the rows.
void ListePresencesSalle::dessiner(const QDate& jour, const QList<Ligne>& lignes, bool modeTableau) {
  _jourAffiche = jour;
  _nombre = lignes.size();
  _jour->setText(QStringLiteral("📅  ") + jour.toString(formatsDate::kJour));
  _compte->setText(QString::number(_nombre) + QStringLiteral(" présence(s)"));
  _tableau->setRowCount(int(_nombre));
  cadreRegistre::vider(_cartes);
  for (int i = 0; i < lignes.size(); ++i) {
    const Ligne& l = lignes.at(i);
    const QString cellules[] = {l.nom, l.heure, l.jour, l.source};
    // The cells follow a fixed order of name, time, day and source, which the headers given to
    // pile must match. setItem takes ownership of the new item and deletes the one it replaces.
    for (int c = 0; c < 4; ++c) _tableau->setItem(i, c, new QTableWidgetItem(cellules[c]));
    _cartes->addWidget(pointageSalle::cartePresence(_porteur, l));
  }
  // Added after the cards so that it takes the spare height and keeps them at the top.
  _cartes->addStretch(1);
  basculer(modeTableau);
}

void ListePresencesSalle::basculer(bool modeTableau) {
  // The count comes from the last dessiner. With 0 rows the message shows in either mode; with 3
  // rows and modeTableau false, page 2 shows the cards.
  if (_nombre == 0)
    _pile->setCurrentWidget(_vide);
  else
    _pile->setCurrentIndex(modeTableau ? 1 : 2);
}

std::optional<Row> personneScanneeSalle(QWidget* ecran, const Rows& personnes, const QString& texte,
                                        const QString& inconnu) {
  // The scanned text must equal one of the two fields exactly. The first match wins and is
  // returned as a copy; with none, the user is warned and the result is empty.
  for (const Row& p : personnes)
    if (enTexte::champ(p, "qr_token") == texte || enTexte::champ(p, "iu") == texte) return p;
  Avis::attention(inconnu, 3000, ecran->window());
  return std::nullopt;
}

QCoro::Task<bool> pointerSalle(QWidget* ecran, QString nom, QCoro::Task<SalleDonnees::Pointage> pointage) {
  QPointer<QWidget> garde(ecran);
  SalleDonnees::Pointage issue;
  try {
    issue = co_await std::move(pointage);
  } catch (const std::exception& e) {
    if (garde)
      Avis::erreur(QStringLiteral("Erreur : ") + texteErreur(e), Avis::kDureeLongueMs, garde->window());
    co_return false;
  }
  // When the screen has gone, the notice is skipped and the result is false even though the task
  // finished without an exception. A false result therefore does not prove that the visit was not
  // recorded.
  co_return garde&& avisPointageSalle(garde->window(), nom, issue.refus);
}

QCoro::Task<> proposerDocumentSalle(QWidget* ecran, QByteArray pdf, QString prefixe) {
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, prefixe);
  // An empty path ends the job without a message. A hidden screen gets no dialog either, although
  // the working copy has been written by then.
  if (copie.isEmpty() || !ecran->isVisible()) co_return;
  rapportGenere::Options o;
  o.titre = QStringLiteral("Document généré");
  o.boutons = {rapportGenere::Partager, rapportGenere::Afficher, rapportGenere::Sauvegarder};
  o.sauvegarde = [prefixe](const QString& c) { return rapportGenere::sauvegarder(c, prefixe); };
  co_await rapportGenere::proposer(ecran, copie, o);
}
