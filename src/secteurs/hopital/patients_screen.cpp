/*
 * Shows the patient register as a searchable list of cards that answer to clicks, keys and
 * sideways drags. Each change of the search text reloads the rows through
 * `patientsRegistre::charger` into `ModelePatients`, from which the delegate paints. Adding,
 * editing and deleting end in `apresChangement` when they succeed, which reloads the list and then
 * starts sending the patients. Menus and dialogs work on a `Row` copied out of the model or on its
 * id, so a reload does not switch their patient. The coroutines that continue after a wait hold
 * the screen, dialog or field by `QPointer`, since it can be closed meanwhile.
 */
#include "secteurs/hopital/patients_screen.h"

#include <QAbstractListModel>
#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/hopital/champ_choix_hopital.h"
#include "secteurs/hopital/dialogue_hopital.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/envoi_hopital.h"
#include "secteurs/hopital/patients_registre.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/tables_hopital.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/cadre_registre.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/liste_vide.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace patientsScreen {
namespace {
constexpr int kSeuil = 80;    // pixels of drag that trigger the edit or the deletion
constexpr int kHauteur = 96;  // a card and its margins
constexpr int kMenu = 48;     // the menu button's width at the card's right end
const QColor kBleu(0x00, 0x20, 0x60);
}  // namespace
}  // namespace patientsScreen

// The shown rows; the dragged one carries its offset for the painter.
class ModelePatients : public listePeinteHopital::ModeleGlisse {
 public:
  using ModeleGlisse::ModeleGlisse;
  // A valid parent means a question about a card's children, and cards have none.
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(_l.lignes.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid() || i.row() >= _l.lignes.size()) return {};
    // The delegate paints the name from this same text, so screen readers announce what the card
    // shows.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return valeur(i.row(), _nom).toString() + QLatin1Char(' ') + valeur(i.row(), _prenom).toString();
    return {};
  }
  // Rows stay as lists; a whole row is made only for the one a menu or a dialog needs.
  void remplacer(LignesBrutes l) {
    // Rows and column positions change together inside the reset, so a view never reads new rows
    // with old positions. The positions are looked up once here rather than at each paint; a
    // column that is absent gives -1, which `valeur` turns into an empty value.
    beginResetModel();
    _l = std::move(l);
    _nom = _l.colonnes.indexOf(QStringLiteral("nom"));
    _prenom = _l.colonnes.indexOf(QStringLiteral("prenom"));
    _tel = _l.colonnes.indexOf(QStringLiteral("telephone"));
    _hospit = _l.colonnes.indexOf(QStringLiteral("iu_hospital"));
    // A dragged card is known by its rank, which may belong to another patient after the reload,
    // so the drag is dropped.
    lacher();
    endResetModel();
  }
  QVariant valeur(int rang, int colonne) const {
    const QVariantList& l = _l.lignes[rang];
    // A short row or an unknown column gives an empty value instead of an access out of range. The
    // rank itself is not checked: callers pass one that exists.
    return colonne >= 0 && colonne < l.size() ? l[colonne] : QVariant();
  }
  QString telephone(int rang) const { return valeur(rang, _tel).toString(); }
  // Only the exact text "no" means not hospitalised; any other value turns the card's figure and
  // telephone green.
  bool hospitalise(int rang) const { return valeur(rang, _hospit).toString() != QLatin1String("no"); }
  // Builds a map keyed by column name, the form the menus, the dialogs and `patientsRegistre`
  // expect. It is detached from the model, so it survives the next `remplacer`.
  Row ligne(int rang) const {
    Row r;
    for (int c = 0; c < _l.colonnes.size(); ++c) r.insert(_l.colonnes[c], valeur(rang, c));
    return r;
  }
  Rows lignes() const {
    Rows r;
    for (int i = 0; i < _l.lignes.size(); ++i) r << ligne(i);
    return r;
  }

 private:
  LignesBrutes _l;
  int _nom = -1, _prenom = -1, _tel = -1, _hospit = -1;
};

namespace patientsScreen {
namespace {
// A card: grey disc with the patient figure, the names in blue, the telephone, the menu dots; a
// dragged card slides over a green (edit) or red (delete) band.
class DelegatePatients : public QStyledItemDelegate {
 public:
  explicit DelegatePatients(ModelePatients* m, QObject* parent) : QStyledItemDelegate(parent), _m(m) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {300, patientsScreen::kHauteur};
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const auto& c = theme::couleurs();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Only the card being dragged gets an offset; the others are painted in place.
    const int dx = _m->glisse() == i.row() ? _m->decalage() : 0;
    // What follows is placed from this rectangle, so disc, texts and dots slide together with the
    // card.
    const QRectF carte = listePeinteHopital::carteGlissee(p, o, dx, 10, theme::kVertSucces, 15);
    const bool vert = _m->hospitalise(i.row());
    const QRectF disque(carte.left() + 14, carte.center().y() - 25, 50, 50);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x9E, 0x9E, 0x9E));
    p->drawEllipse(disque);
    // A figure with a bandage cross: the injured-person sign.
    p->setBrush(vert ? theme::kVertSucces : QColor(Qt::white));
    p->drawEllipse(QRectF(disque.center().x() - 6, disque.top() + 9, 12, 12));
    // Qt counts angles in sixteenths of a degree: from 0 over 180 * 16 draws the upper half of the
    // ellipse, the figure's shoulders.
    p->drawChord(QRectF(disque.center().x() - 12, disque.top() + 24, 24, 22), 0, 180 * 16);
    p->setBrush(QColor(0x9E, 0x9E, 0x9E));
    p->drawRect(QRectF(disque.center().x() - 1.5, disque.top() + 27, 3, 10));
    p->drawRect(QRectF(disque.center().x() - 5, disque.top() + 30.5, 10, 3));
    // Starts 14 + 50 + 14 = 78 pixels into the card and ends where the menu strip begins: on a
    // card 400 wide the width is 274, and 78 + 274 = 352 = 400 - 48. The height of 56 is shared by
    // two lines of 28, the name above and the telephone below.
    const QRectF textes(disque.right() + 14, carte.top() + 14, carte.width() - 50 - 14 - 14 - kMenu, 56);
    QFont nom = o.font;
    nom.setPixelSize(18);
    nom.setBold(true);
    p->setFont(nom);
    // The dark blue is kept for the light theme; the dark one uses the accent colour.
    p->setPen(theme::estSombre() ? theme::accent() : patientsScreen::kBleu);
    p->drawText(textes.adjusted(0, 0, 0, -28), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(nom).elidedText(i.data().toString(), Qt::ElideRight, int(textes.width())));
    QFont tel = o.font;
    tel.setPixelSize(14);
    p->setFont(tel);
    p->setPen(vert ? theme::kVertSucces : c.discret);
    p->drawText(textes.adjusted(0, 28, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, _m->telephone(i.row()));
    p->setPen(c.texte);
    p->setFont(nom);
    p->drawText(QRectF(carte.right() - kMenu, carte.top(), kMenu, carte.height()), Qt::AlignCenter,
                QStringLiteral("⋮"));
    p->restore();
  }

 private:
  ModelePatients* _m;
};

// A dialog of labelled fields in a scrolled column, "Annuler" and a green "Enregistrer" under them;
// a click beside it does not close it.
QDialog* dialogue(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** champs) {
  // Builds the frame shared by the add and edit dialogs and hands the fields' layout back through
  // `champs`. Only "Annuler" is connected here; the caller finds the other button by its object
  // name "enregistrer", adds its fields and opens the dialog.
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setModal(true);
  d->setWindowTitle(titre);
  auto* ld = new QVBoxLayout(d);
  QLabel* t = libelle::simple(titre, d, "titre");
  police::gras(t);
  ld->addWidget(t);
  *champs = dialogueHopital::corpsDefilant(d, ld);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  auto* valider = bouton::simple(QStringLiteral("Enregistrer"), d, "succes", QStringLiteral("enregistrer"));
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  ld->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // At most 660 high, or nine tenths of the window when that is less: a window of 600 gives 540,
  // one of 900 gives 660.
  d->resize(440, qMin(660, ecran->window()->height() * 9 / 10));
  return d;
}

QComboBox* liste(QVBoxLayout* l, const QString& libelle, const QString& objet, const QStringList& valeurs) {
  QWidget* p = l->parentWidget();
  // The parameter `libelle` has the name of a namespace; before `::` only namespaces, types and
  // templates are looked up, so `libelle::simple` still resolves.
  l->addWidget(libelle::simple(libelle, p));
  auto* c = new QComboBox(p);
  // `enregistrer` uses this name as the column name, so it must be one of the `patients` columns.
  c->setObjectName(objet);
  c->setAccessibleName(libelle);
  c->addItems(valeurs);
  l->addWidget(c);
  return c;
}

QCoro::Task<> choisirDate(QPointer<QWidget> ecran, QPointer<QLineEdit> champ) {
  const QDate aujourdhui = horloge::maintenant().date();
  const std::optional<QDate> d = co_await dialogueDate::choisir(
      ecran, QStringLiteral("Date de naissance"), aujourdhui, QDate(1900, 1, 1), QDate(2101, 1, 1));
  // A cancelled choice leaves the field as it was, and a field whose dialog was closed during the
  // choice is skipped.
  if (d && champ) champ->setText(d->toString(formatsDate::kJourStocke));
}

QCoro::Task<> envoyer(QPointer<QWidget> ecran, std::function<void(bool)> occupe) {
  co_await envoisHopital::envoyer(envoisHopital::kPatients, ecran, std::move(occupe));
}
}  // namespace
}  // namespace patientsScreen

PatientsScreen::PatientsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PatientsScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QMenu* menu = nullptr;
  racine->addWidget(
      cadreRegistre::barre(this, QStringLiteral("Rechercher un Patient..."), &_champRecherche, &menu));
  // The first text of each pair is shown, the second is what `choisirMenuTitre` compares; the
  // wording of a label can change without touching that method.
  for (const auto& [libelle, valeur] :
       {std::pair{"Importer les Patients", "Importer"}, std::pair{"Exporter les Patients", "Exporter"},
        std::pair{"Envoyer SMS ou Email aux Patients", "Envoyer SMS ou Email aux Patients"}}) {
    const QString v = QString::fromUtf8(valeur);
    menu->addAction(QString::fromUtf8(libelle), this, [this, v] { choisirMenuTitre(v); });
  }
  // The text is stored first because `refreshPatients` reads `_recherche`, not the field. Later
  // reloads therefore keep the current search.
  connect(_champRecherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t;
    refreshPatients();
  });

  _modele = new ModelePatients(this);
  _vue = new QListView(this);
  _vue->setObjectName(QStringLiteral("listePatients"));
  // The delegate keeps a pointer to the model, so the model is created first.
  listePeinteHopital::reglerGlissante(_vue, _modele, new patientsScreen::DelegatePatients(_modele, _vue),
                                      this);
  connect(_vue, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex i = _vue->indexAt(pos);
    // `menuPatient` always returns a menu, so only the index needs a test: a click below the last
    // card has none.
    if (i.isValid()) menuPatient(_modele->ligne(i.row()))->popup(_vue->viewport()->mapToGlobal(pos));
  });
  racine->addWidget(listeVide::envelopper(_vue, QStringLiteral("Aucun patient trouvé"),
                                          QStringLiteral("aucunPatient"), this),
                    1);

  _anneau = new Anneau(36, this);
  _anneau->setObjectName(QStringLiteral("envoiEnCours"));
  _anneau->hide();
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un Patient"));
  connect(_ajouter, &QPushButton::clicked, this, &PatientsScreen::showAddDialog);
  // Started once the model, the list and the ring exist, since the first load fills the model.
  lancerTache(ouvrir(), QStringLiteral("Registre des patients"));
  suiviReception::suivre(this, {QStringLiteral("patients")}, [this] { return refreshPatients(); });
}

PatientsScreen::~PatientsScreen() = default;

QCoro::Task<> PatientsScreen::ouvrir() {
  refreshPatients();
  // Nothing is awaited; the `co_return` makes this a coroutine, so that it yields the task
  // `lancerTache` is given.
  co_return;
}

void PatientsScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The add button and the ring float over the list outside the layout, so they are placed again
  // at each resize. The ring is centred: 36 wide in a screen of 400, it starts at x = 182.
  cadreRegistre::placerAjouter(_ajouter, this);
  const QSize t = _anneau->sizeHint();
  _anneau->setGeometry((width() - t.width()) / 2, (height() - t.height()) / 2, t.width(), t.height());
}

void PatientsScreen::refreshPatients() {
  LignesBrutes l;
  try {
    // Read into a local, so the model is only touched once the whole result is there.
    l = patientsRegistre::charger(_recherche);
  } catch (const std::exception& e) {
    // The previous list stays.
    qWarning().noquote() << QStringLiteral("Erreur chargement patients : ") + texteErreur(e);
    return;
  }
  _modele->remplacer(std::move(l));
}

Rows PatientsScreen::lignes() const { return _modele->lignes(); }

void PatientsScreen::showSuccess() {
  Avis::succes(QStringLiteral("✅ Patient ajouté avec succès !"), 3000, window());
}

void PatientsScreen::showError(const QString& texte) { Avis::erreur(texte, 4000, window()); }

void PatientsScreen::setEnvoiEnCours(bool oui) {
  _envoiEnCours = oui;
  _anneau->setVisible(oui);
  // Brought to the front, as it would otherwise lie under the list it overlaps.
  if (oui) _anneau->raise();
}

void PatientsScreen::apresChangement() {
  // The reload comes first, so the local change is visible without waiting for the sending, which
  // runs as its own task and drives the ring through the callback.
  refreshPatients();
  lancerTache(patientsScreen::envoyer(this, [this](bool oui) { setEnvoiEnCours(oui); }),
              QStringLiteral("Envoi des patients"));
}

// Import and export open the same screen on different tabs, 1 and 0. Any other value leads to the
// messages page, so a new menu entry needs its own branch before the final `else`.
void PatientsScreen::choisirMenuTitre(const QString& valeur) {
  Navigateur* nav = Navigateur::de(this);
  if (valeur == QLatin1String("Importer"))
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  else if (valeur == QLatin1String("Exporter"))
    nav->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  else
    feuillesClients::ouvrirPage(this, patientsRegistre::adresseMessages());
}

// ---- adding ----

void PatientsScreen::showAddDialog() {
  QVBoxLayout* l = nullptr;
  QDialog* d = patientsScreen::dialogue(this, QStringLiteral("dialogueAjoutPatient"),
                                        QStringLiteral("Ajouter un Patient"), &l);
  QWidget* p = l->parentWidget();
  // The last argument becomes the field's object name, which `enregistrer` uses as the column
  // name; the names in this dialog must therefore match columns.
  dialogueHopital::champ(p, l, QStringLiteral("Nom"), QStringLiteral("nom"));
  dialogueHopital::champ(p, l, QStringLiteral("Prénom"), QStringLiteral("prenom"));
  QLineEdit* naissance =
      dialogueHopital::champ(p, l, QStringLiteral("Date de naissance"), QStringLiteral("date_naissance"));
  // Not typed by hand: the date comes from the chooser and so keeps the stored day format.
  naissance->setReadOnly(true);
  QPointer<QLineEdit> pn(naissance);
  QPointer<QWidget> self(this);
  new ChampChoixHopital(naissance, [self, pn] {
    lancerTache(patientsScreen::choisirDate(self, pn), QStringLiteral("Date de naissance"));
  });
  patientsScreen::liste(l, QStringLiteral("Civilité"), QStringLiteral("genre"),
                        {QStringLiteral("Mr."), QStringLiteral("Mme"), QStringLiteral("Mlle")});
  dialogueHopital::champ(p, l, QStringLiteral("Adresse"), QStringLiteral("adresse"));
  dialogueHopital::champ(p, l, QStringLiteral("Téléphone"), QStringLiteral("telephone"))
      ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  dialogueHopital::champ(p, l, QStringLiteral("Email"), QStringLiteral("email"))
      ->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  patientsScreen::liste(l, QStringLiteral("Groupe sanguin"), QStringLiteral("groupe_sanguin"),
                        {"O+", "O-", "A+", "A-", "B+", "B-", "AB+", "AB-", QStringLiteral("Non précisé")});
  dialogueHopital::champ(p, l, QStringLiteral("Accompagnant(e)"), QStringLiteral("tutaire"));
  dialogueHopital::champ(p, l, QStringLiteral("Téléphone Accompagnant(e)"), QStringLiteral("tel_tutaire"));
  l->addStretch(1);
  QPointer<QDialog> pd(d);
  // The task gets a `QPointer` to the dialog, because saving may wait on the duplicate question.
  connect(d->findChild<QPushButton*>(QStringLiteral("enregistrer")), &QPushButton::clicked, this,
          [this, pd] { lancerTache(enregistrer(pd), QStringLiteral("Ajout de patient")); });
  // Opens without blocking; the method returns while the dialog is still on screen.
  d->open();
}

QCoro::Task<> PatientsScreen::enregistrer(QPointer<QDialog> d) {
  if (!d) co_return;
  Row r;
  // Collects the fields by object name. Unnamed ones are left out, and so is the edit Qt places
  // inside its spin boxes, which would otherwise be taken for a column.
  for (QLineEdit* e : d->findChildren<QLineEdit*>())
    if (!e->objectName().isEmpty() && e->objectName() != QLatin1String("qt_spinbox_lineedit"))
      r.insert(e->objectName(), e->text());
  for (QComboBox* c : d->findChildren<QComboBox*>()) r.insert(c->objectName(), c->currentText());
  // Disabled during the wait, so a second press cannot add the same patient twice.
  d->setEnabled(false);
  try {
    co_await addPatient(r);
  } catch (const std::exception&) {
    // The duplicate check could not read: nothing shown, the dialog stays as typed.
    if (d) d->setEnabled(true);
    co_return;
  }
  // Reached whenever `addPatient` returns without throwing, which includes a declined duplicate
  // and an insertion whose error has already been shown. Only a failed duplicate check keeps the
  // dialog open.
  if (d) d->accept();
}

QCoro::Task<> PatientsScreen::addPatient(Row patient) {
  QPointer<PatientsScreen> self(this);
  // Completed before the check, so the row that is finally inserted already has its key, firm and
  // branch.
  const Row p = patientsRegistre::nouveau(std::move(patient));
  std::optional<Row> existant;
  try {
    existant = patientsRegistre::doublon(p.value(QStringLiteral("nom")).toString(),
                                         p.value(QStringLiteral("prenom")).toString());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Recherche de doublon du patient impossible : ") + texteErreur(e);
    // Passed on so that `enregistrer` can enable the dialog again; swallowing it here would close
    // the dialog and lose what was typed.
    throw;
  }
  if (existant) {
    // The question may outlast the screen. A refusal, or a screen closed meanwhile, stops before
    // anything is inserted.
    const bool oui = co_await feuillesClients::confirmer(
        this, QStringLiteral("patientExistant"), QStringLiteral("Patient déjà existant"),
        patientsRegistre::questionDoublon(*existant), QStringLiteral("Annuler"),
        QStringLiteral("Insérer quand même"), "primaire");
    if (!oui || !self) co_return;
  }
  try {
    patientsRegistre::ajouter(p);
  } catch (const std::exception& e) {
    if (self) showError(QStringLiteral("Erreur lors de l'ajout du patient : ") + texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  showSuccess();
  apresChangement();
}

// ---- editing and deleting ----

void PatientsScreen::showEditDialog(const Row& ligne) {
  QVBoxLayout* l = nullptr;
  QDialog* d = patientsScreen::dialogue(this, QStringLiteral("dialogueModifPatient"),
                                        QStringLiteral("Modifier le Patient"), &l);
  // Makes one field per editable column, with the column name as both label and object name. The
  // save below goes through the same list, which is why each `findChild` there finds its field.
  for (const QString& c : patientsRegistre::champsModification()) {
    const QVariant v = ligne.value(c);
    QString texte = v.toString();
    if (c == QLatin1String("total_facture") && !v.isNull()) {
      // A whole number reads with its ".0", as the amounts were always written here.
      const double x = v.toDouble();
      // 1500 is shown as "1500.0" and 1500.5 as "1500.5". An empty stored total skips this, shows
      // an empty field and is saved as 0 if left so.
      texte = x == double(qint64(x)) ? QString::number(qint64(x)) + QStringLiteral(".0")
                                     : QString::number(x, 'g', 15);
    }
    dialogueHopital::champ(l->parentWidget(), l, c, c, texte);
  }
  l->addStretch(1);
  // The id is copied out, because `ligne` is a reference that may not outlive this call while the
  // save happens later.
  const qint64 id = ligne.value(QStringLiteral("id")).toLongLong();
  QPointer<QDialog> pd(d);
  connect(d->findChild<QPushButton*>(QStringLiteral("enregistrer")), &QPushButton::clicked, this,
          [this, pd, id] {
            if (!pd) return;
            QMap<QString, QString> champs;
            for (const QString& c : patientsRegistre::champsModification())
              champs.insert(c, pd->findChild<QLineEdit*>(c)->text());
            try {
              patientsRegistre::modifier(id, champs);
            } catch (const std::exception& e) {
              // The dialog stays open with what was typed.
              Avis::attention(texteErreur(e), 4000, window());
              return;
            }
            // Closed only after the update went through; the reload and the sending follow.
            pd->accept();
            apresChangement();
          });
  d->open();
}

QCoro::Task<> PatientsScreen::showDeleteDialog(qint64 id) {
  // The question is awaited, so the screen may be gone when the answer comes; the flag is tested
  // before any member is used.
  QPointer<PatientsScreen> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Supprimer le Patient"),
      QStringLiteral("Voulez-vous vraiment supprimer ce patient ?"), QStringLiteral("Annuler"),
      QStringLiteral("Confirmer"), "danger");
  if (!oui || !self) co_return;
  try {
    patientsRegistre::supprimer(id);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur suppression patient : ") + texteErreur(e);
    co_return;
  }
  apresChangement();
}

// ---- the patient's menu ----

QMenu* PatientsScreen::menuPatient(const Row& ligne) {
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("menuPatient"));
  m->setAttribute(Qt::WA_DeleteOnClose);
  QAction* titre =
      m->addAction(enTexte::champ(ligne, "nom") + QLatin1Char(' ') + enTexte::champ(ligne, "prenom"));
  // Disabled, it serves as a bold heading that cannot be chosen.
  titre->setEnabled(false);
  QFont f = m->font();
  f.setBold(true);
  titre->setFont(f);
  m->addSeparator();
  // Labels for the values of `entreesMenu`. A value without an entry here would show an empty
  // label, so a new one needs a line in this table and a branch in `choisir`.
  static const QHash<QString, QString> libelles = {
      {QStringLiteral("Consultation"), QStringLiteral("Nouvelle Consultation")},
      {QStringLiteral("Hospitaliser"), QStringLiteral("Hospitaliser")},
      {QStringLiteral("Paiement"), QStringLiteral("Payer frais de Consultation")},
      {QStringLiteral("Rendez-vous"), QStringLiteral("Programmer rendez-vous")},
      {QStringLiteral("Modifier"), QStringLiteral("Modifier")},
      {QStringLiteral("Imprimer"), QStringLiteral("Imprimer la dernière Fiche")}};
  for (const QString& v : patientsRegistre::entreesMenu(ligne)) {
    QAction* a = m->addAction(libelles.value(v), this, [this, v, ligne] { choisir(v, ligne); });
    // Keeps the fixed value on the action, whose visible text is only the label.
    a->setData(v);
  }
  return m;
}

void PatientsScreen::choisir(const QString& v, const Row& r) {
  const QString nom = enTexte::champ(r, "nom"), prenom = enTexte::champ(r, "prenom"),
                iu = enTexte::champ(r, "iu");
  // Branches on the values of `entreesMenu`; one that matches no branch does nothing.
  if (v == QLatin1String("Modifier")) {
    showEditDialog(r);
  } else if (v == QLatin1String("Consultation")) {
    patientsHopital::AlertConsultations(this, iu, nom, prenom, enTexte::champ(r, "telephone"));
  } else if (v == QLatin1String("Paiement")) {
    lancerTache(patientsHopital::paiement(this, nom, prenom, enTexte::champ(r, "derniere_consultation"), iu,
                                          r.value(QStringLiteral("total_facture")).toDouble(),
                                          r.value(QStringLiteral("total_paye")).toDouble()),
                QStringLiteral("Paiement de consultation"));
  } else if (v == QLatin1String("Rendez-vous")) {
    lancerTache(patientsHopital::rendezvous(this, enTexte::champ(r, "telephone"), nom, prenom, iu),
                QStringLiteral("Rendez-vous"));
  } else if (v == QLatin1String("Imprimer")) {
    // The consultation's key and the patient's name are handed over before the print screen is
    // pushed.
    soinsPatient::remettreFiche(enTexte::champ(r, "derniere_consultation"), nom + QLatin1Char(' ') + prenom);
    Navigateur::de(this)->push(QStringLiteral("ImprimerConsultationScreen"), {});
  } else if (v == QLatin1String("Hospitaliser")) {
    QPointer<PatientsScreen> self(this);
    // The lambda takes all it needs as parameters, which the coroutine copies into its frame;
    // captures would vanish with the temporary lambda at the first wait.
    lancerTache(
        [](QPointer<PatientsScreen> s, QString n, QString pr, QString i) -> QCoro::Task<> {
          co_await patientsHopital::hospitaliser(s, n, pr, i);
          // Reloaded so that the card's green figure and its menu follow what is now stored.
          if (s) s->refreshPatients();
        }(self, nom, prenom, iu),
        QStringLiteral("Hospitalisation"));
  }
}

// A drag of a card slides it; far enough right it asks for the edit, left for the deletion, and the
// card comes back either way. A click on its dots opens its menu.
bool PatientsScreen::eventFilter(QObject* o, QEvent* e) {
  // Return, Enter or the menu key opens the current card's menu, and the key is consumed so the
  // list does not act on it as well.
  if (o == _vue && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const QModelIndex i = _vue->currentIndex();
    if (i.isValid() &&
        (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Menu)) {
      const QRect r = _vue->visualRect(i);
      // Subtracting (48, -20) moves 48 pixels left and 20 down: a top right corner at (399, 100)
      // opens the menu at (351, 120), beside the dots.
      menuPatient(_modele->ligne(i.row()))
          ->popup(_vue->viewport()->mapToGlobal(r.topRight() - QPoint(patientsScreen::kMenu, -20)));
      return true;
    }
  }
  if (o != _vue->viewport()) return QWidget::eventFilter(o, e);
  // Feeds each viewport event to the drag tracker, which moves the card through the callback. A
  // result comes once the gesture is over and gives the card's rank and the distance covered.
  const auto fin = _glisse.suivre(_vue, e, [this](int rang, int dx) { _modele->glisser(rang, dx); });
  if (fin) {
    // The cast relies on a gesture ending only with a mouse event.
    auto* m = static_cast<QMouseEvent*>(e);
    const Row ligne = _modele->ligne(fin->rang);
    // 80 pixels to the right opens the edit and 80 to the left asks for the deletion. A shorter
    // drag, 79 for instance, counts as a click, and only the pointer's position then matters.
    if (fin->dx >= patientsScreen::kSeuil) {
      showEditDialog(ligne);
    } else if (fin->dx <= -patientsScreen::kSeuil) {
      lancerTache(showDeleteDialog(ligne.value(QStringLiteral("id")).toLongLong()),
                  QStringLiteral("Suppression de patient"));
    } else if (m->position().x() >= _vue->viewport()->width() - 15 - patientsScreen::kMenu) {
      // In a viewport 400 wide the dots answer from x = 400 - 15 - 48 = 337 onwards; a click
      // further left opens nothing here.
      menuPatient(ligne)->popup(m->globalPosition().toPoint());
    }
  }
  // Handled gestures are passed on too, so the list keeps its own selection and scrolling.
  return QWidget::eventFilter(o, e);
}
