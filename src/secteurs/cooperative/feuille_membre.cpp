/*
 * Builds the modal sheet that serves both to add a member and to edit one; whether a member row is
 * given at construction decides the mode, and with it the titles, button names and some field
 * types. Text fields are registered by name in _champs, while civility, member type, branch id and
 * photo path are kept in members of their own as the user chooses them. The pickers for dates,
 * photo and lists open on a click and write back into these same places. marquerRequisVides checks
 * the required entries, and formulaire gathers everything into one Row.
 */
#include "secteurs/cooperative/feuille_membre.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "documents/icones_documents.h"
#include "secteurs/cooperative/membres_service.h"
#include "secteurs/cooperative/photo_membre_dialogues.h"
#include "secteurs/cooperative/photos_membres.h"
#include "ui/bouton.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace cooperativeFeuilleMembre {
namespace {
constexpr int kDiametrePhoto = 80;

// Fills the combo box and writes the user's choice through cible, a plain pointer whose target
// must outlive it; the constructor passes the address of a member of the sheet that holds the
// combo box. activated is sent for a user's choice only, so setting the initial index never
// touches the stored value.
QComboBox* liste(const QString& nom, const QStringList& valeurs, const QString& actuelle, QWidget* parent,
                 QString* cible) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  c->addItems(valeurs);
  // A stored value outside the list shows no choice and is written back as it is.
  c->setCurrentIndex(int(valeurs.indexOf(actuelle)));
  QObject::connect(c, &QComboBox::activated, c, [c, cible](int) { *cible = c->currentText(); });
  return c;
}

QIcon iconeCalendrier() {
  return iconeTheme(
      [](QPainter& p, const QSizeF& t, const QColor& c) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, 1.6));
        const QRectF cadre(t.width() * 0.15, t.height() * 0.22, t.width() * 0.7, t.height() * 0.63);
        p.drawRoundedRect(cadre, 2, 2);
        p.drawLine(QPointF(cadre.left(), cadre.top() + cadre.height() * 0.3),
                   QPointF(cadre.right(), cadre.top() + cadre.height() * 0.3));
        p.drawLine(QPointF(t.width() * 0.35, t.height() * 0.12), QPointF(t.width() * 0.35, t.height() * 0.3));
        p.drawLine(QPointF(t.width() * 0.65, t.height() * 0.12), QPointF(t.width() * 0.65, t.height() * 0.3));
      },
      [] { return theme::accent(); });
}

QPixmap avatarFormulaire(const QString& chemin) {
  QPixmap p = photoMembre::disquePhoto(chemin, kDiametrePhoto);
  if (!p.isNull()) return p;
  return photoMembre::personneGrise(kDiametrePhoto);
}
}  // namespace
}  // namespace cooperativeFeuilleMembre

const QStringList& FeuilleMembre::civilites() {
  static const QStringList l{QStringLiteral("Mr."), QStringLiteral("Mme"), QStringLiteral("Mlle")};
  return l;
}
const QStringList& FeuilleMembre::typesMembre() {
  static const QStringList l{QStringLiteral("Auxiliaire"), QStringLiteral("Effectif"),
                             QStringLiteral("Autre")};
  return l;
}
const QStringList& FeuilleMembre::typesPiece() {
  static const QStringList l{QStringLiteral("Passeport"), QStringLiteral("Carte Electeur"),
                             QStringLiteral("Permis de conduire"),
                             QStringLiteral("Carte Identité Nationale")};
  return l;
}

// ecran must not be null, since the dialog hangs on its window. A null membre means adding;
// otherwise the row is copied, so the caller's own may go afterwards. parDefaut matters only when
// adding. succursales is moved from, so the body must read _succursales.
FeuilleMembre::FeuilleMembre(QWidget* ecran, Rows succursales, const Row& parDefaut, const Row* membre)
    : QDialog(ecran->window(), Qt::FramelessWindowHint | Qt::Dialog),
      _ajout(membre == nullptr),
      _membre(membre ? *membre : Row{}),
      _succursales(std::move(succursales)) {
  setObjectName(_ajout ? QStringLiteral("feuilleAjoutMembre") : QStringLiteral("feuilleModifMembre"));
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("role", "feuille");
  setModal(true);
  // Loaded before the combo boxes are built, because these take both their starting choice and the
  // address to write to from the two members.
  _civilite = enTexte::champ(_membre, "civilite");
  _typeMembre = enTexte::champ(_membre, "type_membre");
  // A text that does not match the stored format gives an invalid date, which only affects where
  // the picker opens: ligneDate shows the stored text itself.
  _dateNaissance = QDate::fromString(enTexte::champ(_membre, "date_naissance"), formatsDate::kJourStocke);
  _dateEntree = QDate::fromString(enTexte::champ(_membre, "date_entree"), formatsDate::kJourStocke);
  // A new member starts in parDefaut; for an existing one the branch is looked up by id_suc. With
  // no match the row is empty, so the branch field stays blank and no id is set until the user
  // picks one.
  const Row branche = [&] {
    if (_ajout) return parDefaut;
    for (const Row& s : _succursales)
      if (enTexte::champ(s, "id_suc") == enTexte::champ(_membre, "id_suc")) return s;
    return Row{};
  }();
  _idSucChoisi = enTexte::champ(branche, "id_suc");

  auto* racine = disposition::colonne(this, {}, 0);
  auto* entete = new QFrame(this);
  entete->setObjectName(QStringLiteral("enteteFeuille"));
  entete->setAttribute(Qt::WA_StyledBackground);
  entete->setStyleSheet(QStringLiteral("QFrame#enteteFeuille { background: %1; border-top-left-radius: 20px; "
                                       "border-top-right-radius: 20px; } QLabel { color: white; }")
                            .arg((_ajout ? theme::kBleuMarque : theme::kOrangeAvertissement).name()));
  auto* le = disposition::ligne(entete, {20, 14, 12, 14});
  auto* titre = new QLabel(_ajout ? QStringLiteral("Ajouter un Membre")
                                  : QStringLiteral("Modifier: ") + enTexte::champ(_membre, "nom") +
                                        QLatin1Char(' ') + enTexte::champ(_membre, "postnom"),
                           entete);
  titre->setObjectName(QStringLiteral("titreFeuille"));
  // The title can hold the member's name; as plain text, signs in it that look like markup are
  // shown as typed.
  titre->setTextFormat(Qt::PlainText);
  QFont ft = titre->font();
  ft.setBold(true);
  ft.setPointSizeF(ft.pointSizeF() * 1.25);
  titre->setFont(ft);
  le->addWidget(titre, 1);
  auto* fermer =
      bouton::outil(QStringLiteral("✕"), QStringLiteral("Fermer"), entete, QStringLiteral("fermer"));
  fermer->setStyleSheet(
      QStringLiteral("QToolButton { color: white; background: transparent; border: none; "
                     "font-size: 18px; } QToolButton:focus { border: 2px solid white; }"));
  connect(fermer, &QToolButton::clicked, this, &QDialog::reject);
  le->addWidget(fermer);
  racine->addWidget(entete);

  auto* defile = defilement::zone(this);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* porteur = surface::fond(defile, "transparent");
  auto* col = disposition::colonne(porteur, {20, 14, 20, 14}, 10);
  col->addWidget(lignePhoto());

  auto* civ = new QWidget(porteur);
  auto* lc = disposition::colonne(civ, {});
  lc->addWidget(libelle::simple(QStringLiteral("Civilité"), civ, "discret"));
  lc->addWidget(
      cooperativeFeuilleMembre::liste(QStringLiteral("civilite"), civilites(), _civilite, civ, &_civilite));
  auto* typ = new QWidget(porteur);
  auto* lt = disposition::colonne(typ, {});
  lt->addWidget(libelle::simple(QStringLiteral("Type Membre"), typ, "discret"));
  lt->addWidget(cooperativeFeuilleMembre::liste(QStringLiteral("typeMembre"), typesMembre(), _typeMembre, typ,
                                                &_typeMembre));
  col->addWidget(paire(civ, typ));

  const auto simple = [&](const QString& libelle, const QString& nom, const char* cle) {
    auto* w = new QWidget(porteur);
    auto* l = disposition::colonne(w, {});
    champ(libelle, nom, w, l)->setText(enTexte::champ(_membre, cle));
    return w;
  };
  col->addWidget(paire(simple(QStringLiteral("Nom"), QStringLiteral("nom"), "nom"),
                       simple(QStringLiteral("Postnom"), QStringLiteral("postnom"), "postnom")));
  col->addWidget(simple(QStringLiteral("Prénom"), QStringLiteral("prenom"), "prenom"));
  col->addWidget(paire(ligneDate(QStringLiteral("Date Naissance"), QStringLiteral("dateNaissance"), true),
                       ligneDate(QStringLiteral("Date Entrée"), QStringLiteral("dateEntree"), false)));
  col->addWidget(simple(QStringLiteral("Téléphone"), QStringLiteral("telephone"), "telephone"));
  _champs.value(QStringLiteral("telephone"))->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  col->addWidget(simple(QStringLiteral("Adresse"), QStringLiteral("adresse"), "adresse"));
  if (_ajout)
    col->addWidget(paire(ligneSuggestions(QStringLiteral("Commune"), QStringLiteral("commune"),
                                          QStringLiteral("Saisissez la commune"), QStringLiteral("commune")),
                         ligneSuggestions(QStringLiteral("Ville"), QStringLiteral("ville"),
                                          QStringLiteral("Saisissez la ville"), QStringLiteral("ville"))));
  else
    col->addWidget(paire(simple(QStringLiteral("Commune"), QStringLiteral("commune"), "commune"),
                         simple(QStringLiteral("Ville"), QStringLiteral("ville"), "ville")));
  // When adding, the kind of document can only be picked from typesPiece; when editing it is a
  // free text field, so a stored value outside that list is shown and kept.
  if (_ajout) {
    QLineEdit* piece = nullptr;
    col->addWidget(ligneChoix(QStringLiteral("Type Pièce"), QStringLiteral("piece"), &piece, [this] {
      choisirDans(QStringLiteral("Sélectionnez une pièce"), QStringLiteral("choixPiece"), typesPiece(),
                  [this](int i) { _champs.value(QStringLiteral("piece"))->setText(typesPiece().at(i)); });
    }));
  } else {
    col->addWidget(simple(QStringLiteral("Type Pièce"), QStringLiteral("piece"), "piece_identite"));
  }
  col->addWidget(simple(QStringLiteral("Numéro Pièce"), QStringLiteral("numeroPiece"), "numero_piece"));
  QLineEdit* suc = nullptr;
  col->addWidget(ligneChoix(QStringLiteral("Succursale"), QStringLiteral("succursale"), &suc, [this] {
    // The names are gathered in the order of _succursales, so the chosen row is also the index of
    // the branch: two branches of the same name still give their own id. Only the name is shown;
    // the id goes to _idSucChoisi.
    QStringList noms;
    for (const Row& s : _succursales) noms << enTexte::champ(s, "nom_succursal");
    choisirDans(QStringLiteral("Sélectionnez une succursale"), QStringLiteral("choixSuccursale"), noms,
                [this](int i) {
                  _idSucChoisi = enTexte::champ(_succursales.at(i), "id_suc");
                  _champs.value(QStringLiteral("succursale"))
                      ->setText(enTexte::champ(_succursales.at(i), "nom_succursal"));
                });
  }));
  suc->setText(enTexte::champ(branche, "nom_succursal"));
  col->addStretch(1);
  defile->setWidget(porteur);
  racine->addWidget(defile, 1);

  auto* boutons = disposition::ligne(nullptr, {20, 8, 20, 16});
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), this, "secondaire", QStringLiteral("annuler"));
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  _valider = bouton::simple(_ajout ? QStringLiteral("Enregistrer") : QStringLiteral("Modifier"), this,
                            _ajout ? "primaire" : "attention",
                            _ajout ? QStringLiteral("enregistrer") : QStringLiteral("modifier"));
  boutons->addWidget(annuler, 1);
  boutons->addWidget(_valider, 1);
  racine->addLayout(boutons);
  clavier::retour(this);
  clavier::premierFocus(this, _champs.value(QStringLiteral("nom")));
}

// Puts a label over a text field and records the field in _champs, where a second field of the
// same name would replace the first. The parameter libelle does not hide the namespace: a name in
// front of :: is looked up among namespaces and types only.
QLineEdit* FeuilleMembre::champ(const QString& libelle, const QString& nom, QWidget* parent,
                                QVBoxLayout* col) {
  col->addWidget(libelle::simple(libelle, parent, "discret"));
  auto* e = new QLineEdit(parent);
  e->setObjectName(nom);
  e->setAccessibleName(libelle);
  col->addWidget(e);
  _champs.insert(nom, e);
  return e;
}

// The container takes a's parent, so this has to be read before a is moved into it. Both widgets
// get the same stretch to share the width.
QWidget* FeuilleMembre::paire(QWidget* a, QWidget* b) {
  auto* w = new QWidget(a->parentWidget());
  auto* l = disposition::ligne(w, {}, 12);
  a->setParent(w);
  b->setParent(w);
  l->addWidget(a, 1);
  l->addWidget(b, 1);
  return w;
}

// The field is read-only to the user, so its text changes only through code, after a pick from the
// button. It is registered in _champs like the others, which lets formulaire and
// marquerRequisVides read it. The button is handed back without a name or an action, which
// ligneDate and ligneChoix add.
QWidget* FeuilleMembre::champABouton(const QString& libelle, const QString& nom, const QString& texte,
                                     QToolButton** bouton) {
  auto* w = new QWidget(this);
  auto* col = disposition::colonne(w, {});
  col->addWidget(libelle::simple(libelle, w, "discret"));
  auto* ligne = new QHBoxLayout;
  auto* e = new QLineEdit(texte, w);
  e->setObjectName(nom);
  e->setAccessibleName(libelle);
  e->setReadOnly(true);
  _champs.insert(nom, e);
  ligne->addWidget(e, 1);
  auto* b = new QToolButton(w);
  b->setToolTip(libelle);
  ligne->addWidget(b);
  col->addLayout(ligne);
  *bouton = b;
  return w;
}

QWidget* FeuilleMembre::ligneDate(const QString& libelle, const QString& nom, bool naissance) {
  QToolButton* b = nullptr;
  QWidget* w =
      champABouton(libelle, nom, enTexte::champ(_membre, naissance ? "date_naissance" : "date_entree"), &b);
  // nom must not be empty, as its first letter is raised: dateNaissance gives
  // choisirDateNaissance.
  b->setObjectName(QStringLiteral("choisir") + nom.at(0).toUpper() + nom.mid(1));
  b->setIcon(cooperativeFeuilleMembre::iconeCalendrier());
  b->setIconSize(QSize(22, 22));
  connect(b, &QToolButton::clicked, this, [this, naissance] { choisirDate(naissance); });
  return w;
}

QWidget* FeuilleMembre::ligneChoix(const QString& libelle, const QString& nom, QLineEdit** sortie,
                                   std::function<void()> ouvrir) {
  QToolButton* b = nullptr;
  QWidget* w = champABouton(libelle, nom, QString(), &b);
  b->setObjectName(QStringLiteral("ouvrir") + nom.at(0).toUpper() + nom.mid(1));
  b->setText(QStringLiteral("▾"));
  connect(b, &QToolButton::clicked, this, std::move(ouvrir));
  *sortie = _champs.value(nom);
  return w;
}

QWidget* FeuilleMembre::ligneSuggestions(const QString& libelle, const QString& nom, const QString& indice,
                                         const QString& colonne) {
  // The outer widget gets a suffixed name so that the inner line edit alone bears nom, as in the
  // other rows. The search lambda never suspends, so colonne, which lives in the lambda and not in
  // the coroutine frame, is read while the lambda is still there.
  auto* c = new ChampSuggestions(
      [colonne](QString texte) -> QCoro::Task<QStringList> {
        co_return MembresService::suggestions(colonne, texte);
      },
      {libelle, indice}, this);
  c->setObjectName(nom + QStringLiteral("Suggestions"));
  c->champ()->setObjectName(nom);
  _champs.insert(nom, c->champ());
  return c;
}

// A stored photo is looked for only when editing, and only if its name passes nomPhotoSur. If
// getting its path throws, the failure is logged and actuelle stays empty, so the sheet opens all
// the same.
QWidget* FeuilleMembre::lignePhoto() {
  auto* w = surface::cadre(this, "panneau", QStringLiteral("lignePhoto"));
  w->setCursor(Qt::PointingHandCursor);
  auto* l = disposition::ligne(w, {12, 10, 12, 10});
  QString actuelle;
  if (!_ajout && photos_membres::nomPhotoSur(_membre.value(QStringLiteral("image_name")))) {
    try {
      actuelle = photos_membres::cheminPhoto(_membre.value(QStringLiteral("image_name")));
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("Photo du membre non trouvée : ") + texteErreur(e);
    }
  }
  _avatar = new ImageCliquable(
      cooperativeFeuilleMembre::avatarFormulaire(actuelle), [this] { choisirPhoto(); }, w);
  _avatar->setObjectName(QStringLiteral("photoMembre"));
  _avatar->setAccessibleName(QStringLiteral("Photo du membre"));
  l->addWidget(_avatar);
  auto* textes = new QVBoxLayout;
  auto* t = new QLabel(QStringLiteral("Photo du membre"), w);
  police::gras(t);
  textes->addWidget(t);
  _legendePhoto = new QLabel(_ajout ? QStringLiteral("Appuyez pour ajouter une photo")
                                    : QStringLiteral("Appuyez pour changer la photo"),
                             w);
  _legendePhoto->setObjectName(QStringLiteral("legendePhoto"));
  _legendePhoto->setProperty("role", "discret");
  textes->addWidget(_legendePhoto);
  l->addLayout(textes, 1);
  // A tap anywhere on the row opens the source dialog.
  auto* toute = new QPushButton(w);
  toute->setObjectName(QStringLiteral("choisirPhoto"));
  toute->setProperty("role", "transparent");
  toute->setFlat(true);
  toute->setAccessibleName(QStringLiteral("Photo du membre"));
  toute->setIcon(iconeDocument(IconeDocument::camera, [] { return theme::accent(); }));
  toute->setIconSize(QSize(26, 26));
  connect(toute, &QPushButton::clicked, this, [this] { choisirPhoto(); });
  l->addWidget(toute);
  return w;
}

// The lambda captures nothing and takes the sheet as a parameter, because parameters are copied
// into the coroutine frame while captures would vanish with the temporary lambda during the wait.
void FeuilleMembre::choisirPhoto() {
  QPointer<FeuilleMembre> self(this);
  lancerTache(
      [](QPointer<FeuilleMembre> f) -> QCoro::Task<> {
        const QString choisi = co_await photoMembre::choisirSource(f.data());
        // The sheet deletes itself on closing and may be gone once the dialog answers, so f is
        // tested before use. An empty path leaves the former photo and caption in place.
        if (!f || choisi.isEmpty()) co_return;
        f->_photoChoisie = choisi;
        f->_avatar->setImage(cooperativeFeuilleMembre::avatarFormulaire(choisi));
        f->_legendePhoto->setText(f->_ajout ? QStringLiteral("Photo sélectionnée")
                                            : QStringLiteral("Nouvelle photo sélectionnée"));
        f->_legendePhoto->setProperty("role", QVariant());
        f->_legendePhoto->setStyleSheet(QStringLiteral("color: %1;").arg(theme::couleurs().succes.name()));
      }(self),
      QStringLiteral("Photo du membre"));
}

void FeuilleMembre::choisirDate(bool naissance) {
  QPointer<FeuilleMembre> self(this);
  lancerTache(
      [](QPointer<FeuilleMembre> f, bool naissance) -> QCoro::Task<> {
        const QDate aujourdhui = horloge::maintenant().date();
        QDate depart = naissance ? f->_dateNaissance : f->_dateEntree;
        // Without a valid date the picker opens on today for the entry date, and 567648000 seconds
        // back for the birth date: 6570 days, or 18 times 365. Leap days are not counted, so that
        // is a few days short of eighteen calendar years.
        if (!depart.isValid())
          depart = naissance ? horloge::maintenant().addSecs(-567648000).date() : aujourdhui;
        const auto choisie = co_await dialogueDate::choisir(
            f.data(), naissance ? QStringLiteral("Date Naissance") : QStringLiteral("Date Entrée"), depart,
            QDate(1900, 1, 1), aujourdhui);
        if (!f || !choisie) co_return;
        (naissance ? f->_dateNaissance : f->_dateEntree) = *choisie;
        // The date and the text must be set together: the picker starts from the date, while
        // formulaire and the required-field check read the text.
        f->_champs.value(naissance ? QStringLiteral("dateNaissance") : QStringLiteral("dateEntree"))
            ->setText(choisie->toString(formatsDate::kJourStocke));
      }(self, naissance),
      QStringLiteral("Date du membre"));
}

// Shows valeurs in a sheet of its own and calls choisi with the row number before closing it;
// leaving without a choice calls nothing. The callback is copied into the connection, so it lives
// on after this method returns.
void FeuilleMembre::choisirDans(const QString& titre, const QString& nom, const QStringList& valeurs,
                                std::function<void(int)> choisi) {
  auto* d = new QDialog(this, Qt::FramelessWindowHint | Qt::Dialog);
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setProperty("role", "feuille");
  d->setModal(true);
  auto* col = disposition::colonne(d, {16, 8, 16, 16});
  auto* poignee = new QLabel(d);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(44, 5);
  col->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* t = new QLabel(titre, d);
  police::gras(t);
  col->addWidget(t);
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("liste"));
  liste->addItems(valeurs);
  col->addWidget(liste, 1);
  connect(liste, &QListWidget::itemClicked, d, [d, liste, choisi](QListWidgetItem* it) {
    choisi(liste->row(it));
    d->accept();
  });
  clavier::retour(d);
  // Both dialogs are top-level windows, so the sheet's geometry can be reused directly to place
  // the list at its bottom. The height is 80 plus 40 per entry, at most half the sheet: 4 entries
  // give 240, while 20 would give 880 and are held to 350 in a sheet 700 high.
  const QRect g = geometry();
  const int h = std::min(g.height() / 2, 80 + 40 * int(valeurs.size()));
  d->setGeometry(g.x(), g.bottom() - h, g.width(), h);
  d->open();
}

// Each name read here must have been registered by the constructor, in both modes, since the
// pointer is used without a test. Texts are returned untrimmed. The branch comes from the
// remembered id and not from the visible name, and image_name, present only when editing, is the
// stored value even if a new photo was picked.
Row FeuilleMembre::formulaire() const {
  const auto t = [this](const char* nom) { return _champs.value(QString::fromLatin1(nom))->text(); };
  Row f{{QStringLiteral("nom"), t("nom")},
        {QStringLiteral("postnom"), t("postnom")},
        {QStringLiteral("prenom"), t("prenom")},
        {QStringLiteral("civilite"), _civilite},
        {QStringLiteral("type_membre"), _typeMembre},
        {QStringLiteral("date_naissance"), t("dateNaissance")},
        {QStringLiteral("date_entree"), t("dateEntree")},
        {QStringLiteral("telephone"), t("telephone")},
        {QStringLiteral("adresse"), t("adresse")},
        {QStringLiteral("commune"), t("commune")},
        {QStringLiteral("ville"), t("ville")},
        {QStringLiteral("piece_identite"), t("piece")},
        {QStringLiteral("numero_piece"), t("numeroPiece")},
        {QStringLiteral("id_suc"), _idSucChoisi},
        {QStringLiteral("photo_choisie"), _photoChoisie}};
  if (!_ajout) f.insert(QStringLiteral("image_name"), _membre.value(QStringLiteral("image_name")));
  return f;
}

// Returns the number of required entries left empty, so 0 means that none is missing. Blanks alone
// count as empty. Civility and type are judged on the remembered strings, so a stored value
// outside the list passes although the combo box shows no choice. With only civility and entry
// date missing it returns 2 and puts the focus on civility.
int FeuilleMembre::marquerRequisVides() {
  QList<QWidget*> vides;
  for (const char* nom : {"nom", "prenom"})
    if (QLineEdit* e = _champs.value(QString::fromLatin1(nom)); e && e->text().trimmed().isEmpty())
      vides << e;
  if (_civilite.isEmpty()) vides << findChild<QComboBox*>(QStringLiteral("civilite"));
  if (_typeMembre.isEmpty()) vides << findChild<QComboBox*>(QStringLiteral("typeMembre"));
  if (QLineEdit* e = _champs.value(QStringLiteral("dateEntree")); e && e->text().trimmed().isEmpty())
    vides << e;
  vides.removeAll(nullptr);
  for (QWidget* w : vides) erreurChamp::montrer(w, QStringLiteral("Champ obligatoire"));
  if (!vides.isEmpty()) {
    if (auto* defile = findChild<QScrollArea*>()) defile->ensureWidgetVisible(vides.first());
    vides.first()->setFocus();
  }
  return int(vides.size());
}

// In a window of 1000 by 800 the sheet is 640 wide and 720 high, placed at 180, 80 within it:
// centred and resting on the bottom edge. The corner is mapped to screen coordinates because the
// dialog is a window of its own. open() returns at once, without waiting for the user.
void FeuilleMembre::montrer() {
  if (QWidget* fen = parentWidget()) {
    const int largeur = std::min(fen->width(), 640);
    const int hauteur = fen->height() * 9 / 10;
    setGeometry(QRect(fen->mapToGlobal(QPoint((fen->width() - largeur) / 2, fen->height() - hauteur)),
                      QSize(largeur, hauteur)));
  }
  open();
}
