/*
 * Gathers the criteria of a class's fee recovery list in a dialog, reads the pupils with their
 * payments and turns them into a PDF offered on the screen. Each sheet writes its choice as plain
 * text in a read-only field; rechercher collects and checks those texts, leaves the dialog and
 * starts the report on the page shown next. The report coroutine has lire settle what each pupil
 * owes and paid, keeps the rows that meet the criterion and builds the document. The count of
 * finished reports and the last PDF are kept for the whole process.
 */
#include "secteurs/ecole/recouvrement_ecole.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/frais_eleve.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "secteurs/ecole/page_ecole.h"
#include "secteurs/ecole/section_option_classe_selector.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace {
// Both are set by _openRecouvrementReport once reading and building have ended, in success or
// failure; a failed report raises the count and leaves the PDF empty.
int gRapportsFinisRec = 0;
QByteArray gDernierPdfRec;

// `nameOf`: the name of the row with that code, empty when none.
QString nomDeRec(const Rows& lignes, const QString& code) {
  // The first match wins when two rows share the code.
  for (const Row& r : lignes)
    if (enTexte::champ(r, "code") == code) return enTexte::champ(r, "nom");
  return {};
}

// Read-only because its value comes from a sheet, which the dialog's event filter opens on a
// click, Space or Down.
QLineEdit* champLectureRec(const char* nom, QWidget* parent) {
  auto* c = new QLineEdit(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setReadOnly(true);
  c->setCursor(Qt::PointingHandCursor);
  return c;
}

// A choice in a sheet puts its value in the field and closes the sheet.
void brancherListeRec(QListWidget* liste, QLineEdit* champ, QDialog* d) {
  const auto prendre = [champ, d](QListWidgetItem* i) {
    // A separator has no flags: without this test a click on it would empty the field and close
    // the sheet.
    if (!(i->flags() & Qt::ItemIsSelectable)) return;
    champ->setText(i->data(Qt::UserRole).toString());
    d->accept();
  };
  // The first signal serves the mouse, the second the keyboard. The sheet is the context object,
  // so both connections end with it.
  QObject::connect(liste, &QListWidget::itemClicked, d, prendre);
  QObject::connect(liste, &QListWidget::itemActivated, d, prendre);
}

// Text and value may differ: a fee shows its label but gives its code, which brancherListeRec
// reads back from the user role.
QListWidgetItem* entreeRec(QListWidget* liste, const QString& texte, const QString& valeur) {
  auto* i = new QListWidgetItem(texte, liste);
  i->setData(Qt::UserRole, valeur);
  return i;
}

// The entry has no text to give it a height, hence the explicit size; the line is a widget laid
// over it.
void separateurRec(QListWidget* liste) {
  auto* i = new QListWidgetItem(liste);
  i->setFlags(Qt::NoItemFlags);
  i->setSizeHint(QSize(10, 9));
  auto* trait = new QFrame(liste);
  trait->setFrameShape(QFrame::HLine);
  trait->setProperty("role", "separateur");
  liste->setItemWidget(i, trait);
}
}  // namespace

namespace recouvrementEcole {
// The amount due comes from the pupil's file for the school fee and from the catalogue for another
// fee, then gives way to the net of the enrolment's frozen scale when there is one. With 50 in the
// catalogue and a net of 40 for one pupil, that pupil owes 40 and the others 50. The criteria come
// by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<Donnees> lire(Criteres c) {
  auto ecole = std::make_shared<EcoleDataService>();
  auto ins = std::make_shared<InscriptionEcoleService>();
  ecole->refresh();
  ins->refresh();
  Donnees d;
  auto& e = d.entete;
  e.codeFrais = c.frais;
  e.annee = c.annee;
  e.critere = c.critere;
  e.deviseDefaut = PreferencesStore::instance().texte(QStringLiteral("devise"));
  const Rows eleves = co_await ecole->getApprenants(c.classe, c.option, c.section);
  const bool scolaire = c.frais == InscriptionEcoleService::kFraisScolaire;
  double montantFrais = 0;
  if (scolaire) {
    e.libelleFrais = QStringLiteral("Frais Scolaire");
  } else {
    // The code stands as the label, and 0 as the amount, until the catalogue gives better; a fee
    // it does not hold keeps both.
    e.libelleFrais = c.frais;
    const Rows tousFrais = co_await ecole->getFrais();
    for (const Row& f : tousFrais)
      if (enTexte::champ(f, "code") == c.frais) {
        montantFrais = EcoleDataService::_d(f.value(QStringLiteral("montant")));
        e.libelleFrais = enTexte::champ(f, "nom");
        e.deviseFrais = enTexte::champ(f, "devise");
        break;
      }
  }
  // What was paid on the fee that year, "FRSC" included: the pupil file's `paye` holds only the
  // current year and lags behind the payments.
  const EcoleDataService::PayesParDevise payes = co_await ecole->getPayeResume(c.frais, c.annee);
  // The school fee, and a fee with no currency of its own, use the currency of the preferences,
  // and payeEn is asked for the paid amount in it.
  const QString deviseFrais = scolaire || e.deviseFrais.isEmpty() ? e.deviseDefaut : e.deviseFrais;
  // Works on a copy of each row, where the two amounts of the pupil's file are replaced by those
  // of the chosen fee and year.
  for (Row r : eleves) {
    const double du = scolaire ? EcoleDataService::_d(r.value(QStringLiteral("tot_frais"))) : montantFrais;
    r.insert(QStringLiteral("tot_frais"), du);
    r.insert(QStringLiteral("paye"), EcoleDataService::payeEn(payes, enTexte::champ(r, "code"), deviseFrais));
    d.lignes << r;
  }
  // Only this reading may fail without ending the report; an error in one of the others leaves
  // lire as an exception.
  try {
    InscriptionEcoleService::Filtre f;
    f.annee = c.annee;
    f.classe = c.classe;
    f.section = c.section;
    f.optiona = c.option;
    // Filled completely before any row is touched, so a failure halfway through leaves all the
    // rows with their earlier amounts.
    QHash<QString, double> nets;
    const Rows inscriptions = co_await ins->getInscriptions(f);
    for (const Row& i : inscriptions) {
      const auto net = InscriptionEcoleService::netDansBareme(
          InscriptionEcoleService::decoderBareme(enTexte::champ(i, "frais_detail")), c.frais);
      // The first enrolment met for a pupil wins. A scale without the fee gives no net and changes
      // nothing, whereas a net of 0 is kept and makes the amount due 0.
      if (net && !nets.contains(enTexte::champ(i, "matricule")))
        nets.insert(enTexte::champ(i, "matricule"), *net);
    }
    // The enrolment's matricule is matched with the code of the pupil's file.
    for (Row& r : d.lignes)
      if (nets.contains(enTexte::champ(r, "code")))
        r.insert(QStringLiteral("tot_frais"), nets.value(enTexte::champ(r, "code")));
  } catch (const std::exception& err) {
    // The frozen scales only refine the amounts due: the catalogue's or the file's stand.
    qWarning().noquote() << QStringLiteral("Barèmes du recouvrement ignorés : ") + texteErreur(err);
  }
  // The criteria carry codes while the header shows names; an unknown code leaves its name empty.
  e.classe = nomDeRec(co_await ecole->getClasses(), c.classe);
  e.section = nomDeRec(co_await ecole->getSections(), c.section);
  e.option = nomDeRec(co_await ecole->getOptions(), c.option);
  co_return d;
}

// The screen may be destroyed while the coroutine waits, so it is held by a guarded pointer and
// tested before anything is shown on it.
QCoro::Task<QByteArray> _openRecouvrementReport(QPointer<QWidget> ecran, Criteres c) {
  QPointer<QDialog> attente = pageEcole::attenteDocument(ecran);
  QByteArray pdf;
  // Stays null unless the block below fails, and that is how a failure is told apart further down.
  QString erreur;
  try {
    const Donnees d = co_await lire(c);
    pdf = rapportsFraisEcole::recouvrementPdf(rapportsFraisEcole::selectionRecouvrement(d.lignes, c.critere),
                                              d.entete);
  } catch (const std::exception& err) {
    erreur = texteErreur(err);
  }
  // The loader may already be gone, hence the test. It closes before any message or document
  // appears.
  if (attente) attente->accept();
  ++gRapportsFinisRec;
  gDernierPdfRec = pdf;
  // Comes after the count and the PDF are stored, so a report whose screen has gone is still
  // counted; its PDF goes back to the caller.
  if (!ecran) co_return pdf;
  if (!erreur.isNull()) {
    BarreMessage::montrer(ecran, QStringLiteral("Erreur : ") + erreur, 4000, theme::kRougeErreur);
    co_return QByteArray();
  }
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, QStringLiteral("recouvrement"));
  if (copie.isEmpty()) {
    BarreMessage::montrer(ecran, QStringLiteral("Erreur : le document n'a pas pu être écrit."), 4000,
                          theme::kRougeErreur);
    // Only the working copy failed: the document itself is built, so the caller still receives it.
    co_return pdf;
  }
  co_await rapportGenere::proposer(ecran, copie, QStringLiteral("recouvrement"));
  co_return pdf;
}

int rapportsFinis() { return gRapportsFinisRec; }
QByteArray dernierPdf() { return gDernierPdfRec; }
}  // namespace recouvrementEcole

DialogueRecouvrement::DialogueRecouvrement(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("showRecouvrerAutreDialog"));
  TermesSecteur::ensure();
  auto* racine = disposition::colonne(this, {12, 24, 12, 24});
  // The variable may share the namespace's name because the name before a double colon is looked
  // up among namespaces and types only.
  auto* carte = carte::cadre(this);
  carte->setMaximumWidth(520);
  auto* centre = new QHBoxLayout;
  centre->addStretch(0);
  centre->addWidget(carte, 1);
  centre->addStretch(0);
  racine->addLayout(centre, 1);
  auto* lc = disposition::colonne(carte, {20, 16, 20, 14}, 8);
  lc->addWidget(libelle::enveloppe(QStringLiteral("Imprimer la liste pour Recouvrer"), carte, "titre"));
  auto* defile = defilement::zone(carte);
  // Made without a parent: the scroll area takes ownership when setWidget is called below.
  auto* corps = surface::fond(nullptr, "transparent");
  auto* l = disposition::colonne(corps, {}, 6);
  l->addWidget(libelle::enveloppe(QStringLiteral("Type de recouvrement"), corps, "petit"));
  _listeType = new QComboBox(corps);
  _listeType->setObjectName(QStringLiteral("typeRecouvrement"));
  _listeType->setFocusPolicy(Qt::StrongFocus);
  _listeType->addItem(QStringLiteral("Sur base de critères"), QStringLiteral("critere"));
  _listeType->addItem(QStringLiteral("Sur base de montant"), QStringLiteral("montant"));
  // This signal answers the user's choices only, so the index set by afficher does not come back
  // here and clear the fields.
  connect(_listeType, &QComboBox::activated, this,
          [this](int i) { choisirType(_listeType->itemData(i).toString()); });
  l->addWidget(_listeType);
  _selecteur = new SectionOptionClasseSelector(true, {}, {}, {}, corps);
  _selecteur->setObjectName(QStringLiteral("selecteurRecouvrement"));
  connect(_selecteur, &SectionOptionClasseSelector::selectionChangee, this,
          &DialogueRecouvrement::choisirClasse);
  l->addWidget(_selecteur);
  // Returns the whole row so that the category or the amount can be hidden together with its
  // label.
  const auto ligne = [corps, l](const QString& libelle, QLineEdit* champ) {
    auto* w = new QWidget(corps);
    auto* lw = disposition::colonne(w, {}, 4);
    auto* e = libelle::enveloppe(libelle, w, "petit");
    e->setBuddy(champ);
    lw->addWidget(e);
    champ->setParent(w);
    lw->addWidget(champ);
    l->addWidget(w);
    return w;
  };
  _categorie = champLectureRec("champCategorie", corps);
  _ligneCategorie = ligne(QStringLiteral("Catégorie"), _categorie);
  _montant = saisie::champ(corps, QStringLiteral("champMontantMinimum"),
                           QStringLiteral("Entrez le montant minimum"));
  _montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  _ligneMontant = ligne(QStringLiteral("Montant minimum"), _montant);
  _frais = champLectureRec("champFraisRecouvrement", corps);
  ligne(QStringLiteral("Frais"), _frais);
  _annee = champLectureRec("champAnneeRecouvrement", corps);
  ligne(TermesSecteur::anneeScolaire(), _annee);
  l->addStretch(1);
  defile->setWidget(corps);
  lc->addWidget(defile, 1);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler =
      bouton::simple(QStringLiteral("ANNULER"), carte, "discret", QStringLiteral("annulerRecouvrement"));
  connect(annuler, &QPushButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  auto* chercher = bouton::simple(QStringLiteral("RECHERCHER"), carte, "primaire",
                                  QStringLiteral("rechercherRecouvrement"));
  connect(chercher, &QPushButton::clicked, this, &DialogueRecouvrement::rechercher);
  boutons->addWidget(annuler);
  boutons->addWidget(chercher);
  lc->addLayout(boutons);
  for (QLineEdit* c : {_categorie, _frais, _annee}) c->installEventFilter(this);
  clavier::retour(this);
  clavier::actionPrincipale(this, chercher);
  clavier::premierFocus(this, _listeType);
  // Has to come after the type list and both criterion rows exist, since it uses all three.
  afficher();
}

// Opens the sheet of the field that was clicked or received Space or Down. The choice runs as a
// separate task because a filter cannot wait for it, and the event still goes on to the base
// class.
bool DialogueRecouvrement::eventFilter(QObject* o, QEvent* e) {
  const bool clic = e->type() == QEvent::MouseButtonRelease;
  const bool touche = e->type() == QEvent::KeyPress;
  if (clic || touche) {
    if (touche) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      // Other keys, Tab among them, keep their usual effect, so the keyboard can leave the field.
      if (k != Qt::Key_Space && k != Qt::Key_Down) return QWidget::eventFilter(o, e);
    }
    if (o == _categorie) lancerTache(choisirCategorie(), QStringLiteral("Recouvrement"));
    if (o == _frais) lancerTache(choisirFrais(), QStringLiteral("Recouvrement"));
    if (o == _annee) lancerTache(choisirAnnee(), QStringLiteral("Recouvrement"));
  }
  return QWidget::eventFilter(o, e);
}

// Any type other than "montant" reads the category.
QLineEdit* DialogueRecouvrement::champCritere() const {
  return _type == QLatin1String("montant") ? _montant : _categorie;
}

// Both fields are emptied so that a value entered under one type is not left behind when the user
// comes back to it; choosing the same type again clears them too.
void DialogueRecouvrement::choisirType(const QString& type) {
  _type = type;
  _categorie->clear();
  _montant->clear();
  afficher();
}

void DialogueRecouvrement::choisirClasse(const QString& section, const QString& option,
                                         const QString& classe) {
  _section = section;
  _option = option;
  _classe = classe;
}

void DialogueRecouvrement::afficher() {
  _listeType->setCurrentIndex(_listeType->findData(_type));
  _ligneCategorie->setVisible(_type != QLatin1String("montant"));
  _ligneMontant->setVisible(_type == QLatin1String("montant"));
}

// The sheet deletes itself on closing, so a caller fills it before waiting and must not use the
// pointer afterwards.
QDialog* DialogueRecouvrement::feuille(const QString& nom, const QString& titre, double hauteur) {
  auto* d = new QDialog(window());
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  QVBoxLayout* l = pageEcole::feuille(d, {18, 14, 18, 12});
  QWidget* f = l->parentWidget();
  auto* t = libelle::enveloppe(titre, f, "titre");
  t->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
  l->addWidget(t);
  // Anchored to the bottom of the window, full width.
  const QRect w = window()->geometry();
  // A positive height is a share of the window, and 0 asks for 320 pixels at most. In a window
  // 1000 high, 0.8 gives a sheet of 800 starting 200 below the top, and 0 gives 320 starting at
  // 680.
  const int h = hauteur > 0 ? int(w.height() * hauteur) : std::min(w.height(), 320);
  d->setGeometry(w.x(), w.y() + w.height() - h, w.width(), h);
  poserVoile(d);
  return d;
}

namespace {
QListWidget* listeFeuilleRec(QDialog* d, const char* nom) {
  auto* liste = new QListWidget(d);
  liste->setObjectName(QString::fromLatin1(nom));
  liste->setFrameShape(QFrame::NoFrame);
  liste->setStyleSheet(QStringLiteral("QListWidget::item { padding: 9px 4px; }"));
  // Takes the first QFrame found in the dialog. The list is a QFrame too, so the sheet's own frame
  // has to be created before it.
  d->findChild<QFrame*>()->layout()->addWidget(liste);
  return liste;
}

void boutonAnnulerRec(QDialog* d) {
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annulerFeuille"));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  d->findChild<QFrame*>()->layout()->addWidget(annuler);
  clavier::retour(d);
}
}  // namespace

QCoro::Task<> DialogueRecouvrement::choisirCategorie() {
  QDialog* d =
      feuille(QStringLiteral("feuilleCategorie"), QStringLiteral("Quelle liste voulez-vous imprimer ?"), 0);
  QListWidget* liste = listeFeuilleRec(d, "listeCategories");
  // The texts come from the report's own lists, since selectionRecouvrement has to recognise them
  // as the criterion.
  for (const QString& n : rapportsFraisEcole::kListesRecouvrement) entreeRec(liste, n, n);
  brancherListeRec(liste, _categorie, d);
  boutonAnnulerRec(d);
  co_await dialogueDate::attendre(d);
}

// The service and the reading function live in the coroutine's frame, so the reference handed to
// the function stays valid while it waits.
QCoro::Task<std::optional<Rows>> DialogueRecouvrement::lireChoix(
    std::function<QCoro::Task<Rows>(EcoleDataService&)> lire, QString vide) {
  QPointer<DialogueRecouvrement> self(this);
  EcoleDataService ecole;
  ecole.refresh();
  Rows lignes;
  try {
    lignes = co_await lire(ecole);
  } catch (const std::exception& e) {
    if (self)
      BarreMessage::montrer(self, QStringLiteral("Erreur : ") + texteErreur(e), 4000, theme::kRougeErreur);
    co_return std::nullopt;
  }
  // The dialog may have been closed during the reading; past this point its members are used
  // again.
  if (!self) co_return std::nullopt;
  if (lignes.isEmpty()) {
    BarreMessage::montrer(this, vide);
    co_return std::nullopt;
  }
  co_return lignes;
}

QCoro::Task<> DialogueRecouvrement::choisirFrais() {
  // A pointer to a member function fits here: std::function calls it on the service that lireChoix
  // passes.
  const std::optional<Rows> lu =
      co_await lireChoix(&EcoleDataService::getFrais, QStringLiteral("Aucun frais disponible."));
  if (!lu) co_return;
  const Rows& catalogue = *lu;
  const QString devise = PreferencesStore::instance().texte(QStringLiteral("devise"));
  QDialog* d = feuille(QStringLiteral("feuilleFrais"),
                       QStringLiteral("Choisissez le libellé de Frais à recouvrer"), 0.8);
  QListWidget* liste = listeFeuilleRec(d, "listeFrais");
  // Offered ahead of the catalogue, with the fixed code that lire compares to recognise the school
  // fee.
  entreeRec(liste, QStringLiteral("Frais Scolaire :"), InscriptionEcoleService::kFraisScolaire);
  separateurRec(liste);
  for (const Row& f : catalogue)
    entreeRec(liste, fraisEleve::libelleChoix(f, devise), enTexte::champ(f, "code"));
  brancherListeRec(liste, _frais, d);
  boutonAnnulerRec(d);
  co_await dialogueDate::attendre(d);
}

QCoro::Task<> DialogueRecouvrement::choisirAnnee() {
  const std::optional<Rows> lu =
      co_await lireChoix(&EcoleDataService::getAnnees, QStringLiteral("Aucune année d'entrée disponible."));
  if (!lu) co_return;
  const Rows& annees = *lu;
  QDialog* d = feuille(QStringLiteral("feuilleAnnee"),
                       QStringLiteral("Choisissez une ") + TermesSecteur::anneeScolaire().toLower(), 0.8);
  QListWidget* liste = listeFeuilleRec(d, "listeAnnees");
  // The year's name is both label and value, as the payments and enrolments are asked for by that
  // text.
  for (const Row& a : annees) entreeRec(liste, enTexte::champ(a, "nom"), enTexte::champ(a, "nom"));
  brancherListeRec(liste, _annee, d);
  boutonAnnulerRec(d);
  co_await dialogueDate::attendre(d);
}

recouvrementEcole::Criteres DialogueRecouvrement::criteres() const {
  recouvrementEcole::Criteres c;
  c.option = _option;
  c.section = _section;
  c.classe = _classe;
  c.critere = champCritere()->text().trimmed();
  // Holds the fee's code, not the label shown in the sheet.
  c.frais = _frais->text();
  c.annee = _annee->text();
  return c;
}

void DialogueRecouvrement::rechercher() {
  const recouvrementEcole::Criteres c = criteres();
  // The number test applies to the amount type only; a category is never read as a number.
  const bool montantLu = _type != QLatin1String("montant") || lecteurNombre::lire(c.critere).has_value();
  if (c.section.isEmpty() || c.option.isEmpty() || c.classe.isEmpty() || c.critere.isEmpty() || !montantLu ||
      c.frais.isEmpty() || c.annee.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Veuillez renseigner tous les critères correctement!"), 4000,
                          theme::kOrangeAvertissement);
    return;
  }
  // The criteria are already copied and the navigator is held apart, because going back may
  // destroy this dialog; nothing below uses its members.
  QPointer<Navigateur> nav = Navigateur::de(this);
  if (!nav) return;
  nav->back();
  // The report runs over the register, once this dialog is gone.
  lancerTache(
      [](QPointer<QWidget> ecran, recouvrementEcole::Criteres c) -> QCoro::Task<> {
        // The lambda captures nothing and takes both values as parameters: parameters are kept in
        // the coroutine's frame, whereas captures would go with the temporary closure at the first
        // suspension.
        co_await recouvrementEcole::_openRecouvrementReport(ecran, c);
      }(QPointer<QWidget>(nav->courant()), c),
      QStringLiteral("Recouvrement"));
}
