/*
 * Builds the widgets, sheets and dialogs that the hotel screens put together, plus a few helpers
 * for generated PDFs. A screen gets a loading stack whose current page is its state, fills the
 * column or list handed back through the pointer arguments, and connects its reload to the retry
 * button. A bottom sheet is made by feuille, filled by the caller, sized and shown by ouvrir, then
 * awaited by accepte. Dialogs and sheets belong to the screen's window, not to the screen, so code
 * that runs after a wait holds both through QPointer. Failures end as a red notice over the window
 * or as text on the failure page.
 */
#include "secteurs/hotel/elements_hotel.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "profil/logo_profil.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_action.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace elementsHotel {

// The stack takes over contenu when it adds it as a page, so the caller must not delete it. The
// current page is the only record of the state: there is no separate loading or failed flag to
// keep in step.
PileChargement::PileChargement(QWidget* contenu, QWidget* parent)
    : QStackedWidget(parent), _contenu(contenu) {
  setObjectName(QStringLiteral("pileChargement"));
  _anneau = new QWidget(this);
  auto* la = new QVBoxLayout(_anneau);
  auto* barre = barreAttente::creer(_anneau, QStringLiteral("indicateurChargement"));
  barre->setFixedWidth(160);
  la->addStretch();
  la->addWidget(barre, 0, Qt::AlignHCenter);
  la->addStretch();

  _echec = new QWidget(this);
  auto* le = new QVBoxLayout(_echec);
  _texteEchec = new QLabel(_echec);
  _texteEchec->setObjectName(QStringLiteral("texteErreurChargement"));
  _texteEchec->setTextFormat(Qt::PlainText);
  _texteEchec->setWordWrap(true);
  _texteEchec->setAlignment(Qt::AlignCenter);
  _texteEchec->setProperty("role", "erreur");
  auto* reessayer =
      bouton::simple(QStringLiteral("Réessayer"), _echec, "primaire", QStringLiteral("boutonReessayer"));
  // The button only relays its click as the signal. The stack does not keep the task it awaited,
  // so whoever owns the load connects a function that starts a new one.
  connect(reessayer, &QPushButton::clicked, this, &PileChargement::reessayer);
  le->addStretch();
  le->addWidget(_texteEchec);
  le->addWidget(reessayer, 0, Qt::AlignHCenter);
  le->addStretch();

  addWidget(_anneau);
  addWidget(_echec);
  addWidget(_contenu);
  chargement();
}

void PileChargement::chargement() { setCurrentWidget(_anneau); }
// Leaves the load counter alone: a load still running when this is called from outside can replace
// the failure with its content when it ends.
void PileChargement::erreur(const QString& texte) {
  _texteEchec->setText(QStringLiteral("Erreur : ") + texte);
  setCurrentWidget(_echec);
}
// The leading :: is needed because the member texteErreur() hides the free function that turns an
// exception into text.
void PileChargement::_echouer(const std::exception& e) { erreur(::texteErreur(e)); }
void PileChargement::contenu() { setCurrentWidget(_contenu); }
bool PileChargement::enChargement() const { return currentWidget() == _anneau; }
bool PileChargement::montreContenu() const { return currentWidget() == _contenu; }
// The label keeps its last message after a new load begins, so the page is tested first and an old
// failure is not reported.
QString PileChargement::texteErreur() const {
  return currentWidget() == _echec ? _texteEchec->text() : QString();
}

void echecEnregistrement(QWidget* ecran, const QString& texte) {
  Avis::erreur(QStringLiteral("Erreur : ") + texte, Avis::kDureeLongueMs, ecran ? ecran->window() : nullptr);
}

// The sheet comes back hidden and without a size, so the caller can fill the column before ouvrir
// measures it. It does not delete itself on closing: accepte or its caller does that. The screen
// must not be null here.
QDialog* feuille(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** colonne) {
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "feuille");
  d->setModal(true);
  auto* l = disposition::colonne(d, {20, 8, 20, 16}, 10);
  auto* poignee = new QFrame(d);
  poignee->setFixedSize(44, 5);
  poignee->setProperty("role", "poignee");
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* t = libelle::simple(titre, d, "titre", QStringLiteral("titreFeuille"));
  l->addWidget(t);
  clavier::retour(d);
  *colonne = l;
  return d;
}

void ouvrir(QDialog* d, QWidget* ecran) {
  if (QWidget* f = ecran->window()) {
    // Takes the content's height up to nine tenths of the window. In a window 1000 px high,
    // content of 700 gives 700 and content of 1200 gives 900. Fields added after this point are
    // not counted.
    const int h = std::min(d->sizeHint().height(), f->height() * 9 / 10);
    const int w = std::min(f->width(), 640);
    // A dialog is a top-level window, so its position is in screen coordinates, hence mapToGlobal.
    // In a window of 800 by 1000, a sheet of 640 by 700 starts at x = (800 - 640) / 2 = 80 and y =
    // 1000 - 700 = 300, touching the bottom edge.
    d->setGeometry(QRect(f->mapToGlobal(QPoint((f->width() - w) / 2, f->height() - h)), QSize(w, h)));
  }
  poserVoile(d);
  // open() returns at once instead of running a nested loop; the answer is collected later, by
  // awaiting the sheet.
  d->open();
}

QWidget* avecLibelle(const QString& libelle, QWidget* champ, QWidget* parent) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::colonne(w, {}, 3);
  auto* lab = new QLabel(libelle, w);
  lab->setProperty("role", "discret");
  // With a buddy set, an ampersand in the label marks a keyboard shortcut that moves the focus to
  // the field. The field itself becomes a child of the wrapper when it joins the layout.
  lab->setBuddy(champ);
  l->addWidget(lab);
  l->addWidget(champ);
  return w;
}

// Not a coroutine itself: it hands on the task of confirmer. The object name passed here matters,
// since confirmer picks the names of its buttons from it.
QCoro::Task<bool> confirmerSuppression(QPointer<QWidget> ecran, QString texte) {
  return confirmer(ecran, QStringLiteral("dialogueSupprimer"), QStringLiteral("Supprimer"), texte,
                   QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
}

// The strings are taken by value because the coroutine goes on after its caller's temporaries are
// gone. A screen already destroyed counts as a refusal, and so does each way of closing that does
// not give Accepted.
QCoro::Task<bool> confirmer(QPointer<QWidget> ecran, QString nom, QString titreTexte, QString texte,
                            QString non, QString oui) {
  if (!ecran) co_return false;
  QPointer<QDialog> d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setWindowTitle(titreTexte);
  d->setMinimumWidth(380);
  auto* l = new QVBoxLayout(d.data());
  auto* titre = new QLabel(titreTexte, d);
  titre->setProperty("role", "titre");
  auto* corps = libelle::enveloppe(texte, d, {}, QStringLiteral("texte"));
  l->addWidget(titre);
  l->addWidget(corps);
  auto* rangee = new QHBoxLayout;
  rangee->addStretch();
  // Only the delete dialog has its own button names; other questions get boutonNon and boutonOui,
  // whatever their labels say.
  const bool suppression = nom == QLatin1String("dialogueSupprimer");
  auto* annuler = bouton::simple(non, d, "discret",
                                 suppression ? QStringLiteral("boutonAnnuler") : QStringLiteral("boutonNon"));
  auto* supprimer = bouton::simple(
      oui, d, "danger", suppression ? QStringLiteral("boutonSupprimer") : QStringLiteral("boutonOui"));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  QObject::connect(supprimer, &QPushButton::clicked, d, &QDialog::accept);
  rangee->addWidget(annuler);
  rangee->addWidget(supprimer);
  l->addLayout(rangee);
  // The refusing button is given the first focus, so that a stray key press does not confirm.
  clavier::premierFocus(d, annuler);
  const int code = co_await dialogueDate::attendre(d);
  co_return code == QDialog::Accepted;
}

QFrame* barreOutil(QWidget* ecran, const QString& titre, const QString& nom, const QString& texte,
                   const QString& aide, QToolButton** outil) {
  // barreTitre hands back the layout at the right of the bar through this pointer, and the tool
  // button goes into it.
  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(ecran, titre, &droite);
  *outil = new QToolButton(ecran);
  (*outil)->setObjectName(nom);
  (*outil)->setText(texte);
  (*outil)->setToolTip(aide);
  (*outil)->setAccessibleName(aide);
  (*outil)->setAutoRaise(true);
  droite->addWidget(*outil);
  return barre;
}

// The parts are made without a parent and adopted in turn: the column's widget by the scroll area,
// the scroll area by the stack, the stack by the screen. The stack is not placed in a layout here;
// the caller does that.
PileChargement* pileDefilante(QWidget* ecran, const QString& nom, int bas, int espace, QVBoxLayout** colonne,
                              std::function<void()> reessayer) {
  auto* defile = defilement::zone(nullptr, nom);
  auto* contenu = surface::fond(nullptr, "transparent");
  *colonne = new QVBoxLayout(contenu);
  (*colonne)->setContentsMargins(12, 12, 12, bas);
  (*colonne)->setSpacing(espace);
  defile->setWidget(contenu);
  auto* pile = new PileChargement(defile, ecran);
  // The screen is the context of the connection, so the callback is dropped with it and may use
  // the screen freely.
  QObject::connect(pile, &PileChargement::reessayer, ecran, std::move(reessayer));
  return pile;
}

QCoro::Task<bool> accepte(QPointer<QDialog> feuille, QPointer<QObject> ecran) {
  const bool oui = co_await dialogueDate::attendreOuvert(feuille) == QDialog::Accepted;
  // Either object can go during the wait, so both are tested again. An acceptance whose screen has
  // gone is treated as a refusal, and what was typed is dropped.
  if (oui && ecran && feuille) co_return true;
  // Deletion waits for the event loop, in case the coroutine was resumed from inside one of the
  // sheet's own signals.
  if (feuille) feuille->deleteLater();
  co_return false;
}

// A QCoro task starts when it is created, so the write may already be under way on entry. An
// exception it throws is kept in the task and comes out at the co_await, which is why the try
// block needs only that. If the screen has gone, the failure gives false with no notice.
QCoro::Task<bool> ecrire(QPointer<QWidget> ecran, QCoro::Task<> ecriture) {
  try {
    co_await std::move(ecriture);
    co_return true;
  } catch (const std::exception& e) {
    if (ecran) echecEnregistrement(ecran, texteErreur(e));
  }
  co_return false;
}

QPushButton* boutonFlottant(QWidget* ecran, const QString& texte, const QString& nom) {
  auto* b = bouton::simple(QStringLiteral("+  ") + texte, ecran, "primaire", nom);
  // Read aloud without the "+" that the visible text carries.
  b->setAccessibleName(texte);
  b->setProperty("forme", "pilule");
  b->setMinimumHeight(48);
  return b;
}

// Uses the sizes of the moment and watches nothing: call it again each time the screen is resized
// or the text changes.
void placer(QPushButton* b, QWidget* ecran) {
  // The style sheet's padding is not in the size hint before the button is first drawn: the text
  // would be cut.
  b->ensurePolished();
  b->adjustSize();
  // Room for the text plus 26 px on each side and 8 spare: a text 100 px wide needs 100 + 52 + 8 =
  // 160. A button already wider keeps its width.
  const int large = b->fontMetrics().horizontalAdvance(b->text()) + 2 * 26 + 8;
  if (b->width() < large) b->resize(large, b->height());
  // Keeps 20 px from both edges: on a screen of 400 by 800, a button of 160 by 48 goes to x = 220,
  // y = 732.
  b->move(ecran->width() - b->width() - 20, ecran->height() - b->height() - 20);
  b->raise();
}

void vider(QLayout* liste, int garder) {
  // The old widgets leave the screen at once but stay in its window until the next turn of the
  // loop: each one taken out of the window walked the window's whole focus chain, and emptying a
  // list of hundreds of cards took seconds.
  QWidget* corbeille = nullptr;
  // Items are taken from the front, so the ones kept are the last. With four cards, a stretch and
  // garder at 1, four items go and the stretch stays.
  while (liste->count() > garder) {
    QLayoutItem* it = liste->takeAt(0);
    if (QWidget* w = it->widget()) {
      w->hide();
      if (!corbeille) {
        // The bin is made in the same window as the list, so moving a widget into it does not take
        // it out of that window. A layout with no parent widget gets a bin without a parent, which
        // the deferred deletion below still frees.
        QWidget* fenetre = liste->parentWidget() ? liste->parentWidget()->window() : nullptr;
        corbeille = new QWidget(fenetre);
        corbeille->hide();
      }
      w->setParent(corbeille);
    }
    // A nested layout is emptied entirely, with a bin of its own. Deleting the item then frees the
    // layout or the stretch, but not a widget, since a layout item does not own its widget.
    if (QLayout* sous = it->layout()) vider(sous);
    delete it;
  }
  if (corbeille) corbeille->deleteLater();
}

QLineEdit* champRecherche(const QString& aide, QWidget* parent) {
  const qreal ratio = 2;
  // The pixmap has 36 by 36 real pixels and, with the ratio set before painting, is drawn in 18 by
  // 18 logical ones, so the icon stays sharp on dense screens.
  QPixmap loupe(QSize(18, 18) * ratio);
  loupe.setDevicePixelRatio(ratio);
  // A new pixmap's content is undefined until it is filled.
  loupe.fill(Qt::transparent);
  QPainter g(&loupe);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
  g.drawEllipse(QRectF(2.5, 2.5, 9, 9));
  g.drawLine(QPointF(10.5, 10.5), QPointF(15.5, 15.5));
  // Painting has to end before the pixmap is copied into the icon.
  g.end();
  auto* champ = saisie::champ(parent, QStringLiteral("champRecherche"), aide);
  champ->setAccessibleName(aide);
  champ->addAction(QIcon(loupe), QLineEdit::LeadingPosition);
  return champ;
}

// The comparison is exact, case included: an empty or differently written state falls through to
// green.
QColor couleurStatut(const QString& statut) {
  if (statut == QLatin1String("occupee")) return theme::kRougeErreur;
  if (statut == QLatin1String("reservee")) return theme::kOrangeAvertissement;
  if (statut == QLatin1String("maintenance")) return QColor(0x75, 0x75, 0x75);
  return theme::kVertSucces;
}

void ajouterActions(QBoxLayout* ligne, QWidget* parent, std::function<void()> modifier,
                    std::function<void()> supprimer) {
  auto* m = boutonAction(ActionLigne::modifier, parent, QStringLiteral("boutonModifier"), 36);
  auto* s = boutonAction(ActionLigne::supprimer, parent, QStringLiteral("boutonSupprimer"), 36);
  // With parent as context, the actions stop when it is destroyed, even if they captured pointers
  // to it.
  QObject::connect(m, &QPushButton::clicked, parent, std::move(modifier));
  QObject::connect(s, &QPushButton::clicked, parent, std::move(supprimer));
  ligne->addWidget(m);
  ligne->addWidget(s);
}

QLabel* texte(const QString& t, const char* nom, QWidget* parent, const char* role, bool gras) {
  QLabel* l = libelle::enveloppe(t, parent, role, QString::fromLatin1(nom));
  if (gras) {
    police::gras(l);
  }
  return l;
}

QString clientChambre(const QVariantMap& r) {
  return enTexte::champ(r, "client_nom") + QStringLiteral(" · Ch. ") + enTexte::champ(r, "chambre_numero");
}

QLabel* titreClient(const QVariantMap& r, const char* nom, QWidget* parent) {
  return texte(clientChambre(r), nom, parent, nullptr, true);
}

QWidget* ligneRecap(const QString& libelle, QLabel** valeur, const char* nom, bool gras, QWidget* parent,
                    const char* role) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {});
  auto* g = texte(libelle, "libelleRecap", w, role);
  *valeur = texte(QString(), nom, w, role);
  (*valeur)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Both labels get the same font, 15 px bold or 13 px plain, so the name and its value line up.
  // The value stays empty until the caller sets it.
  for (QLabel* x : {g, *valeur}) {
    QFont f = x->font();
    f.setPixelSize(gras ? 15 : 13);
    f.setBold(gras);
    x->setFont(f);
  }
  l->addWidget(g, 1);
  l->addWidget(*valeur);
  return w;
}

QPushButton* pas(const QString& t, const char* nom, const QString& aide, QWidget* parent) {
  auto* b = bouton::simple(t, parent, {}, QString::fromLatin1(nom));
  b->setAccessibleName(aide);
  b->setToolTip(aide);
  b->setFixedSize(40, 36);
  return b;
}

QScrollArea* listeCartes(QWidget* parent, const QString& nom, QWidget** cartes, QVBoxLayout** liste,
                         std::function<void()> fin) {
  // Cards go in before the closing stretch, which keeps them packed at the top. The 80 px left
  // under the last one exceed the 48 + 20 = 68 px that a floating button of minimum height takes
  // at the bottom.
  auto* defile = defilement::zone(parent, nom);
  *cartes = new QWidget;
  (*cartes)->setProperty("role", "transparent");
  *liste = new QVBoxLayout(*cartes);
  (*liste)->setContentsMargins(0, 4, 0, 80);
  (*liste)->setSpacing(8);
  (*liste)->addStretch();
  defile->setWidget(*cartes);
  // With a maximum of 1000, every move at 800 or beyond calls fin, so fin must bear repeated calls
  // and do nothing once no card is left. A list too short to scroll sends no such signal: its
  // first batch must not depend on fin.
  QObject::connect(defile->verticalScrollBar(), &QScrollBar::valueChanged, defile, [defile, fin](int v) {
    if (v >= defile->verticalScrollBar()->maximum() - 200) fin();
  });
  return defile;
}

void chevron(QBoxLayout* ligne, QWidget* carte) {
  auto* c = texte(QStringLiteral("›"), "chevron", carte, "discret");
  QFont f = c->font();
  f.setPixelSize(22);
  c->setFont(f);
  ligne->addWidget(c);
}

// The notice and the scroll area get the same stretch and neither is hidden here, so choosing
// which one shows is left to the screen. The empty fin passed to listeCartes means that nothing is
// added while scrolling.
void corpsListe(QWidget* ecran, QVBoxLayout* racine, QWidget* contenu, QVBoxLayout* lc,
                const QString& texteVide, const QString& nomDefile, std::function<void()> recharger,
                QLabel** vide, QScrollArea** defile, QVBoxLayout** cartes, PileChargement** pile) {
  *vide = texte(texteVide, "texteVide", contenu, "discret");
  (*vide)->setAlignment(Qt::AlignCenter);
  lc->addWidget(*vide, 1);
  QWidget* dansDefile = nullptr;
  *defile = listeCartes(contenu, nomDefile, &dansDefile, cartes, [] {});
  lc->addWidget(*defile, 1);
  *pile = new PileChargement(contenu, ecran);
  QObject::connect(*pile, &PileChargement::reessayer, ecran, std::move(recharger));
  racine->addWidget(*pile, 1);
}

}  // namespace elementsHotel

namespace elementsHotel {
QPushButton* boutonDialogue(QDialog* d, QVBoxLayout* l, const QString& texte, const char* nom,
                            const char* role) {
  auto* b = bouton::simple(texte, d, role, QString::fromLatin1(nom));
  b->setMinimumHeight(44);
  l->addWidget(b);
  return b;
}

void afficherPdf(QWidget* ecran, const QString& chemin) {
  // When no navigator is found for the screen, nothing opens and no notice is shown.
  if (auto* nav = Navigateur::de(ecran))
    nav->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

// The error text is written only on failure, so the caller passes an empty string and may test
// either it or the returned path.
QString sauvegarderQuovane(const QString& fichier, const QString& prefixe, QString& erreur) {
  const QString dossier = chemins::dossierDocuments(QStringLiteral("Quovane"));
  const QString copie = QDir(dossier).filePath(
      prefixe + horloge::maintenant().toString(formatsDate::kFichier) + QStringLiteral(".pdf"));
  if (dossier.isEmpty() || !QDir().mkpath(dossier)) {
    erreur = QStringLiteral("dossier impossible à créer");
    return {};
  }
  // QFile::copy refuses to overwrite. The name is precise to the second, so a second save under
  // the same prefix within that second would fail without this removal.
  QFile::remove(copie);
  QFile source(fichier);
  if (!source.copy(copie)) {
    erreur = source.errorString();
    return {};
  }
  return copie;
}

FirmePdf lireFirmePdf() {
  FirmePdf f;
  // A logo that is missing or cannot be opened leaves the bytes empty; the other fields are still
  // read.
  if (const std::optional<QString> logo = LogoProfil::resoudreLocal()) {
    QFile fichier(*logo);
    if (fichier.open(QIODevice::ReadOnly)) f.logo = fichier.readAll();
  }
  const PreferencesStore& p = PreferencesStore::instance();
  f.entreprise = p.getString(QStringLiteral("entreprise")).value_or(QStringLiteral("Entreprise"));
  f.adresse = p.texte(QStringLiteral("adresse"));
  f.telephone = p.texte(QStringLiteral("telephone"));
  return f;
}

// The handlers run long after this function has returned, so they copy the path, the share data
// and the prefix instead of keeping references. The screen is held weakly because the dialog
// belongs to the window and can outlive it.
void optionsPdfGenere(QWidget* ecran, const QString& fichier, const Partage& envoi,
                      const OptionsPdfGenere& o) {
  QPointer<QWidget> self(ecran);
  auto* d = new QDialog(ecran->window());
  d->setObjectName(o.nom);
  d->setWindowTitle(o.titre);
  d->setMinimumWidth(340);
  auto* l = new QVBoxLayout(d);
  l->addWidget(texte(o.titre, "titreDialogue", d, "titre"));
  l->addWidget(texte(QStringLiteral("Choisissez une action"), "texteDialogue", d));
  // The lambda can share its name with the bouton namespace because the lookup of a name before ::
  // ignores variables.
  const auto bouton = [d, l](const QString& t, const char* nom) {
    auto* b = bouton::simple(t, d, "lien", QString::fromLatin1(nom));
    l->addWidget(b);
    return b;
  };
  const auto afficher = [self](const QString& chemin) {
    if (self) afficherPdf(self, chemin);
  };
  QObject::connect(bouton(QStringLiteral("Afficher"), "boutonAfficher"), &QPushButton::clicked, d,
                   [d, fichier, afficher] {
                     d->accept();
                     afficher(fichier);
                   });
  QObject::connect(bouton(QStringLiteral("Partager"), "boutonPartager"), &QPushButton::clicked, d,
                   [d, envoi, self] {
                     d->accept();
                     partage::partagerOuSignaler(self, envoi.fichier, envoi.sujet, envoi.texte);
                   });
  QObject::connect(bouton(QStringLiteral("Sauvegarder"), "boutonSauvegarder"), &QPushButton::clicked, d,
                   [d, fichier, afficher, self, prefixe = o.prefixe] {
                     // The sheet closes before the copy is tried, so a failure appears as a notice
                     // over the window and the choice is not offered again.
                     d->accept();
                     QString erreur;
                     const QString copie = sauvegarderQuovane(fichier, prefixe, erreur);
                     if (!erreur.isEmpty()) {
                       if (self)
                         Avis::erreur(QStringLiteral("Erreur sauvegarde : ") + erreur, Avis::kDureeLongueMs,
                                      self->window());
                       return;
                     }
                     afficher(copie);
                   });
  clavier::retour(d);
  // Deletion is deferred because accept() emits finished while a button's handler is still running
  // and still using its captures.
  QObject::connect(d, &QDialog::finished, d, &QObject::deleteLater);
  poserVoile(d);
  d->open();
}
}  // namespace elementsHotel
