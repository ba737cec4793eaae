/*
 * Shows a firm's workers, as a table on a wide screen and as cards on a narrow one, and runs what
 * can be done with them: search, add, edit, deactivate, sync, photos, cards and pay documents.
 * Rows flow one way: charger fills _tous, the search narrows it into _affiches, and dessiner
 * pushes _affiches into the single model both views read. The slow work is coroutines, which hold
 * a QPointer to the screen and test it after each wait, since the screen can be closed meanwhile.
 * setChargement swaps the spinner and the list around them, and _occupe keeps a save and a
 * deactivation from overlapping.
 */
#include "secteurs/personnel/gestion_personnel.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "secteurs/personnel/liste_travailleurs.h"
#include "secteurs/personnel/presence_qr.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/bouton_flottant.h"
#include "ui/choix_succursale.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"

namespace gestionPersonnel {
namespace {
// The label handed to lancerTache with the tasks this screen starts.
const QString kContexte = QStringLiteral("Gestion du personnel");
constexpr int kLargeurTable = 820;

// Trimming drops the joining space when one half is empty: "Mme" with no name gives "Mme", not
// "Mme ".
QString nomComplet(const Row& l) {
  return (enTexte::champ(l, "civilite") + QLatin1Char(' ') + enTexte::champ(l, "nom")).trimmed();
}

// The worker's picture in a circle, else the initials on navy.
class Avatar : public QWidget {
 public:
  // The initial is set first and stays as the fallback: it remains on show when there is no photo,
  // while a remote one downloads, and when the download or the decoding fails.
  Avatar(const Row& l, int diametre, QWidget* parent) : QWidget(parent), _d(diametre) {
    setFixedSize(diametre, diametre);
    // The form shows one letter; the list's avatars show two.
    const QString nom = enTexte::champ(l, "nom").trimmed();
    _initiales = nom.isEmpty() ? QStringLiteral("?") : nom.left(1).toUpper();
    const QString url = enTexte::champ(l, "photo_url").trimmed();
    const QString photo = enTexte::champ(l, "photo").trimmed();
    // Two ways to be remote: a photo_url that is neither empty nor the word "no", or a photo value
    // that is itself an http address. With photo_url "no" and photo "a.jpg" the picture is looked
    // for on this device instead.
    const bool distante =
        (!url.isEmpty() && url != QLatin1String("no")) || photo.startsWith(QLatin1String("http"));
    if (distante) {
      if (const QString a = listeTravailleurs::adressePhoto(l); !a.isEmpty())
        lancerTache(charger(a), kContexte);
    } else if (const QString f = personnel::photoLocale(photo); !f.isEmpty()) {
      _image.load(f);
    }
  }
  // Also the form's way to preview a freshly picked file, through Formulaire::montrerPhoto.
  void montrerImage(const QImage& i) {
    _image = i;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    listeTravailleurs::peindreAvatar(p, QRectF(0, 0, _d, _d), _initiales, _image);
  }

 private:
  QCoro::Task<> charger(QString adresse) {
    // The avatar dies with its sheet, possibly before the server answers. The pointer is tested
    // before any member is touched.
    QPointer<Avatar> self(this);
    ReponseServeur r =
        co_await ServeurClient::instance().get(adresse, ChampsFormulaire(), horloge::delaiMs(20000));
    if (!self || r.statutHttp != 200) co_return;
    QImage i;
    // Bytes that do not decode as an image are dropped, leaving what is already painted.
    if (i.loadFromData(r.corps)) self->montrerImage(i);
  }
  int _d;
  QString _initiales;
  QImage _image;
};

QLabel* petit(const QString& t, QWidget* parent) {
  auto* l = libelle::simple(t, parent, "petit");
  return l;
}

// A tap, Enter or Space on a read-only date field opens its picker.
class OuvreurDate : public QObject {
 public:
  // The field is the parent, so the filter is freed with it and callers can create one without
  // keeping the pointer.
  OuvreurDate(QLineEdit* champ, std::function<void()> demande)
      : QObject(champ), _demande(std::move(demande)) {
    champ->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* ev) override {
    // The release is not consumed: the line edit still handles it, so focus and cursor behave as
    // usual.
    if (ev->type() == QEvent::MouseButtonRelease) _demande();
    if (ev->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(ev)->key();
      if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
        _demande();
        // Consuming the key matters: a line edit passes Enter on to its dialog, which would then
        // press the default button (saving the worker, in the form) instead of just opening the
        // picker.
        return true;
      }
    }
    return false;
  }

 private:
  std::function<void()> _demande;
};

// A stored value missing from a choice list stays offered, so that saving keeps it.
void choisir(QComboBox* c, const QString& valeur, const QString& defaut) {
  // The default applies only to an empty value. A stored "Divorcé" is absent from the civil status
  // list, so it is appended and selected; an empty one selects "Célibataire".
  const QString v = valeur.isEmpty() ? defaut : valeur;
  if (c->findText(v) < 0) c->addItem(v);
  c->setCurrentText(v);
}
}  // namespace
}  // namespace gestionPersonnel

// State of one open worker sheet. The widgets belong to the sheet, while this struct is freed when
// the sheet is destroyed, so a pointer to it must not be used after a wait without first checking
// that _form still equals it.
struct GestionPersonnel::Formulaire {
  // Unset when adding; set to the row's id when editing. sauver passes it on to tell the two
  // apart.
  std::optional<qint64> id;
  // photo and photoUrl come from the stored row; photoChoisie is the path of a file picked in this
  // sheet, and empty means the picture was not changed.
  QString photo, photoUrl, photoChoisie;
  QLineEdit *matricule, *nom, *naissance, *fonction, *telephone, *email, *adresse, *salaire, *prime, *entree;
  QComboBox *civilite, *etatCivil, *devise;
  QLabel* apercu;
  std::function<void(const QImage&)> montrerPhoto;
  QPushButton *enregistrer, *annuler;
};

// Builds the title bar, menu, branch line, search box and page stack once. Nothing is read from
// the database here: the first load is queued at the end, when all the widgets it touches exist.
GestionPersonnel::GestionPersonnel(QWidget* parent) : QWidget(parent), _ctx(ContextePersonnel::lire()) {
  setObjectName(QStringLiteral("GestionPersonnel"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Travailleurs"), &droite, QSize(35, 35)));
  auto* qrPresence = bouton::outil(QStringLiteral("▦"), QStringLiteral("QR de pointage présence"), this,
                                   QStringLiteral("qrPresence"));
  qrPresence->setAccessibleName(QStringLiteral("QR de pointage présence"));
  qrPresence->setAutoRaise(true);
  connect(qrPresence, &QToolButton::clicked, this,
          [this] { presenceQr::montrerDialogue(this, _ctx.idm, _ctx.idSucAppareil); });
  droite->addWidget(qrPresence);
  auto* menu = boutonMenu(this, QStringLiteral("menuPersonnel"));
  auto* m = new QMenu(menu);
  m->setObjectName(QStringLiteral("menuPersonnelEntrees"));
  m->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px 0 8px; }"));
  const auto entree = [&](const QString& libelle, auto action) { m->addAction(libelle, this, action); };
  entree(QStringLiteral("Importer les travailleurs"),
         [this] { lancerTache(recevoir(), gestionPersonnel::kContexte); });
  entree(QStringLiteral("Exporter les travailleurs"),
         [this] { lancerTache(envoyer(), gestionPersonnel::kContexte); });
  // The branch is read when the entry is tapped, not when the menu is built, so the opened screen
  // receives the one displayed at that moment. With no Navigateur around, the tap does nothing.
  const auto versEcran = [this](const char* nom) {
    if (Navigateur* n = Navigateur::de(this))
      n->push(QString::fromLatin1(nom), {{QStringLiteral("id_suc"), _ctx.idSucAffiche},
                                         {QStringLiteral("nomSuccursale"), _succursale->text()}});
  };
  entree(QStringLiteral("Présence des travailleurs"),
         [versEcran] { versEcran("PresencesTravailleurScreen"); });
  // A lone "&" would mark a shortcut letter and vanish.
  entree(QStringLiteral("Sorties && déplacements"), [versEcran] { versEcran("SortiesTravailleurScreen"); });
  entree(QStringLiteral("Cartes de service"), [this] { choisirPourCarte(); });
  entree(QStringLiteral("Imprimer les cartes (liste filtrée)"), [this] { imprimerCartesMasse(); });
  entree(QStringLiteral("Exporter les photos"),
         [this] { lancerTache(exporterPhotos(), gestionPersonnel::kContexte); });
  entree(QStringLiteral("Importer les photos"),
         [this] { lancerTache(importerPhotos(), gestionPersonnel::kContexte); });
  entree(QStringLiteral("Etat de Paie"),
         [this] { lancerTache(documentPaie(false), gestionPersonnel::kContexte); });
  entree(QStringLiteral("Historique de Paie"),
         [this] { lancerTache(documentPaie(true), gestionPersonnel::kContexte); });
  menu->setMenu(m);
  menu->setPopupMode(QToolButton::InstantPopup);
  droite->addWidget(menu);

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {12, 8, 12, 12});
  auto* succ = new QToolButton(corps);
  succ->setObjectName(QStringLiteral("choixSuccursale"));
  succ->setAutoRaise(true);
  _succursale = new QLabel(corps);
  _succursale->setObjectName(QStringLiteral("succursale"));
  _succursale->setTextFormat(Qt::PlainText);
  auto* ligneSucc = new QHBoxLayout;
  ligneSucc->addWidget(_succursale);
  ligneSucc->addWidget(succ);
  ligneSucc->addStretch();
  // Only an admin sees the branch arrow; choisirSuccursale tests the same right again before
  // acting.
  succ->setVisible(_ctx.admin());
  succ->setText(QStringLiteral("▾"));
  connect(succ, &QToolButton::clicked, this,
          [this] { lancerTache(choisirSuccursale(), gestionPersonnel::kContexte); });
  col->addLayout(ligneSucc);
  majTitre();

  _recherche =
      saisie::champ(corps, QStringLiteral("recherche"), QStringLiteral("Rechercher par nom ou matricule..."));
  _recherche->setClearButtonEnabled(true);
  // Filters from _tous, never from the previous result, so deleting a letter brings back the
  // workers it had hidden.
  connect(_recherche, &QLineEdit::textChanged, this, [this] {
    Rows trouves = personnel::filtrer(_tous, _recherche->text());
    // A keystroke that keeps the same workers redraws nothing.
    const bool memes =
        !trouves.isEmpty() && trouves.size() == _affiches.size() &&
        std::equal(trouves.cbegin(), trouves.cend(), _affiches.cbegin(), [](const Row& a, const Row& b) {
          return a.value(QStringLiteral("id")) == b.value(QStringLiteral("id"));
        });
    _affiches = std::move(trouves);
    if (!memes) dessiner();
  });
  col->addWidget(_recherche);

  // Pages are addressed by number elsewhere: 0 spinner, 1 table, 2 cards, 3 empty message. They
  // must be added in this order, or setChargement and dessiner would show the wrong one.
  _pile = new QStackedWidget(corps);
  auto* attente = new QWidget(_pile);
  (new QVBoxLayout(attente))->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  // One model feeds both the table and the cards, so crossing the width limit only changes the
  // visible page and both hold the same rows.
  _modele = listeTravailleurs::modele(this);
  // Shared by the two views. Any button other than Carte and Modifier leads to the deactivation,
  // so a button added to the list needs its own branch here first.
  const auto clic = [this](listeTravailleurs::Bouton b, const Row& l) {
    if (b == listeTravailleurs::Carte)
      ouvrirCarte(l);
    else if (b == listeTravailleurs::Modifier)
      ouvrirFormulaire(l);
    else
      lancerTache(desactiver(l.value(QStringLiteral("id")).toLongLong()), gestionPersonnel::kContexte);
  };
  _table = listeTravailleurs::table(_modele, clic, _pile);
  _pile->addWidget(_table);
  _cartes = listeTravailleurs::cartes(_modele, clic, _pile);
  _pile->addWidget(_cartes);
  _vide = new QLabel(_pile);
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setProperty("role", "discret");
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("+"));
  _ajouter->setObjectName(QStringLiteral("ajouterTravailleur"));
  connect(_ajouter, &QPushButton::clicked, this, [this] { ouvrirFormulaire(); });
  _recherche->setFocus();

  // A zero timer runs once control is back in the event loop, after the constructor. With this as
  // context, it is dropped if the screen is destroyed before then.
  QTimer::singleShot(0, this, [this] { lancerTache(charger(), gestionPersonnel::kContexte); });
  // The same load is handed over for the "travailleurs" table. It can therefore start while
  // another load is running, which the counter in charger allows for.
  suiviReception::suivre(this, {QStringLiteral("travailleurs")}, [this] { return charger(); });
}

// An empty displayed branch id stands for all branches. Call it after any change to _ctx's
// displayed branch, as the label does not follow by itself.
void GestionPersonnel::majTitre() {
  _succursale->setText(_ctx.idSucAffiche.isEmpty() ? QStringLiteral("Toutes les succursales")
                                                   : _ctx.nomSuccursale);
}

void GestionPersonnel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  boutonFlottant::placer(_ajouter, this);
  // Redraws only when the limit is crossed: going from 900 to 850 changes nothing, from 820 to 819
  // switches to the cards.
  const bool large = width() >= gestionPersonnel::kLargeurTable;
  if (large != _large) {
    _large = large;
    // During a load the spinner must stay; the setChargement(false) that ends it picks the page
    // from the width of that moment.
    if (!_chargement) dessiner();
  }
}

// A flag, not a counter: when tasks overlap or nest, the first one to end brings the list back.
// The flag is written before dessiner, which refuses to draw while it is set.
void GestionPersonnel::setChargement(bool oui) {
  _chargement = oui;
  if (oui)
    _pile->setCurrentIndex(0);
  else
    dessiner();
}

// Rereads the workers of the displayed branch. Its errors end here as a notice and are not
// rethrown, so the methods awaiting it continue after a failed load, with the previous rows still
// in _tous and _affiches.
QCoro::Task<> GestionPersonnel::charger() {
  QPointer<GestionPersonnel> self(this);
  // Numbers each load so that only the latest may write. If load 1 is waiting and a branch change
  // starts load 2, the answer to load 1 finds 1 != 2 and is dropped, even when it arrives last.
  const int demande = ++_generation;
  setChargement(true);
  try {
    Rows lignes = co_await personnel::charger(_ctx);
    if (!self || demande != _generation) co_return;
    _tous = std::move(lignes);
    _affiches = _tous;
    listeTravailleurs::oublierPhotos(_modele);
  } catch (const std::exception& e) {
    // An outdated load also keeps its error to itself and leaves the spinner alone: the newer load
    // will take it down.
    if (!self || demande != _generation) co_return;
    Avis::erreur(QStringLiteral("Erreur chargement: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setChargement(false);
}

// The one place that moves rows into the model and chooses the page. It does nothing during a
// load, so it may be called at any time.
void GestionPersonnel::dessiner() {
  if (_chargement) return;
  if (_affiches.isEmpty()) {
    // An empty list has two meanings: no worker at all, or none matching what was typed.
    _vide->setText(_recherche->text().isEmpty() ? QStringLiteral("Aucun travailleur enregistré")
                                                : QStringLiteral("Aucun résultat trouvé"));
    _pile->setCurrentIndex(3);
    // The model is emptied too, so that the hidden views do not keep rows that are gone from
    // _affiches.
    _modele->remplacer({});
    return;
  }
  _modele->remplacer(_affiches);
  _pile->setCurrentIndex(width() >= gestionPersonnel::kLargeurTable ? 1 : 2);
}

// Records the picked file for the next save; nothing is copied or sent yet. Without an open sheet
// the call is ignored.
void GestionPersonnel::setPhotoChoisie(const QString& fichier) {
  if (!_form) return;
  _form->photoChoisie = fichier;
  // The hint under the picture gives way to the bare file name, which also shows the choice when
  // the file cannot be decoded and the picture stays as it was.
  _form->apercu->setText(QFileInfo(fichier).fileName());
  // The picked picture shows at once, before any save.
  if (const QImage i(fichier); !i.isNull()) _form->montrerPhoto(i);
}

// Opens the sheet that adds a worker when ligne is empty and edits that row otherwise. Fields are
// filled from the row, or from an empty Row when adding, which is why the helpers below need no
// separate case for a new worker.
void GestionPersonnel::ouvrirFormulaire(const std::optional<Row>& ligne) {
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("formulaireTravailleur"), &corps);
  auto* form = new Formulaire;
  // Tied to this, so it is skipped once the screen is gone. The comparison keeps an older sheet,
  // destroyed late, from clearing the pointer of a newer one. It is connected before the deletion
  // below and so runs first.
  connect(f, &QObject::destroyed, this, [this, form] {
    if (_form == form) _form = nullptr;
  });
  // The sheet may outlive the screen: it owns its form's state.
  connect(f, &QObject::destroyed, [form] { delete form; });
  _form = form;
  const Row l = ligne.value_or(Row{});
  if (ligne) form->id = l.value(QStringLiteral("id")).toLongLong();
  form->photo = enTexte::champ(l, "photo");
  form->photoUrl = enTexte::champ(l, "photo_url");
  auto* titre =
      new QLabel(ligne ? QStringLiteral("Modifier Travailleur") : QStringLiteral("Ajouter Travailleur"), f);
  titre->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
  corps->addWidget(titre);
  auto* photo = new QPushButton(f);
  photo->setObjectName(QStringLiteral("choisirPhoto"));
  photo->setFlat(true);
  auto* hp = new QHBoxLayout(photo);
  auto* avatar = new gestionPersonnel::Avatar(l, 92, photo);
  // Holding the bare avatar pointer works because the avatar is a child of the sheet, whose
  // destruction also frees this function.
  form->montrerPhoto = [avatar](const QImage& i) { avatar->montrerImage(i); };
  hp->addWidget(avatar, 0, Qt::AlignCenter);
  photo->setMinimumHeight(100);
  corps->addWidget(photo);
  form->apercu = gestionPersonnel::petit(QStringLiteral("Touchez pour ajouter / changer la photo"), f);
  form->apercu->setAlignment(Qt::AlignCenter);
  corps->addWidget(form->apercu);
  connect(photo, &QPushButton::clicked, this, [this, f] {
    const QString fichier =
        QFileDialog::getOpenFileName(f, QStringLiteral("Photo du travailleur"), QString(),
                                     QStringLiteral("Images (*.jpg *.jpeg *.png *.webp)"));
    // Cancelling the file dialog returns an empty name, and an earlier choice then stands.
    if (!fichier.isEmpty()) setPhotoChoisie(fichier);
  });

  form->matricule =
      feuillesClients::champ(f, corps, QStringLiteral("Matricule"), QStringLiteral("matricule"));
  if (ligne) {
    form->matricule->setText(enTexte::champ(l, "iu"));
    // Fixed once the worker exists: the number is saved as "iu" and also names the worker when the
    // photo is sent. A new worker starts with a generated number, which can be typed over or drawn
    // again.
    form->matricule->setReadOnly(true);
  } else {
    form->matricule->setText(personnel::genererMatricule());
    auto* nouveau =
        bouton::simple(QStringLiteral("Nouveau matricule"), f, {}, QStringLiteral("genererMatricule"));
    connect(nouveau, &QPushButton::clicked, this,
            [m = form->matricule] { m->setText(personnel::genererMatricule()); });
    corps->addWidget(nouveau);
  }
  // Labelled text field filled from column cle. It captures by reference, so it and the two
  // helpers below are only for use during this method.
  const auto champ = [&](const QString& libelle, const char* nom, const char* cle) {
    QLineEdit* e = feuillesClients::champ(f, corps, libelle, QString::fromLatin1(nom));
    // A salary left empty reads "0", as the field has always shown it.
    e->setText(l.value(QString::fromLatin1(cle)).toString());
    return e;
  };
  const auto choix = [&](const QString& libelle, const char* nom, QStringList valeurs, const char* cle,
                         const QString& defaut) {
    auto* lib = new QLabel(libelle, f);
    corps->addWidget(lib);
    auto* c = new QComboBox(f);
    c->setObjectName(QString::fromLatin1(nom));
    c->setFocusPolicy(Qt::StrongFocus);
    c->addItems(valeurs);
    gestionPersonnel::choisir(c, enTexte::champ(l, cle), defaut);
    corps->addWidget(c);
    return c;
  };
  const auto date = [&](const QString& libelle, const char* nom, const char* cle) {
    // Read-only to typing, so the text is either the stored value or a date written by the picker
    // in the stored format.
    QLineEdit* e = champ(libelle, nom, cle);
    e->setReadOnly(true);
    e->setPlaceholderText(formatsDate::kJourStocke);
    new gestionPersonnel::OuvreurDate(e, [this, e] {
      // The field and the screen go in as parameters, not captures: a coroutine copies its
      // parameters into its own frame, while the captures of this temporary lambda would be gone
      // once it first suspends. As QPointers they also tell whether the sheet closed while the
      // picker was open.
      lancerTache(
          [](QPointer<QLineEdit> champ, QPointer<QWidget> ecran) -> QCoro::Task<> {
            // Accepts days from 1 January 1900 to today, and opens on today, not on the date
            // already in the field.
            const auto j = co_await dialogueDate::choisir(ecran, QStringLiteral("Choisir une date"),
                                                          horloge::maintenant().date(), QDate(1900, 1, 1),
                                                          horloge::maintenant().date());
            if (j && champ) champ->setText(j->toString(formatsDate::kJourStocke));
          }(e, this),
          gestionPersonnel::kContexte);
    });
    return e;
  };
  form->nom = champ(QStringLiteral("Nom complet"), "nom", "nom");
  form->civilite = choix(QStringLiteral("Civilité"), "civilite", {"Mr", "Mme", "Mlle"}, "civilite", "Mr");
  form->naissance = date(QStringLiteral("Date de naissance"), "dateNaissance", "date_naissance");
  form->etatCivil = choix(QStringLiteral("État civil"), "etatCivil",
                          {QStringLiteral("Marié"), QStringLiteral("Célibataire"), QStringLiteral("Veuf"),
                           QStringLiteral("Autre")},
                          "etat_civil", QStringLiteral("Célibataire"));
  form->fonction = champ(QStringLiteral("Fonction"), "fonction", "fonction");
  form->telephone = champ(QStringLiteral("Téléphone"), "telephone", "telephone");
  form->email = champ(QStringLiteral("Email"), "email", "email");
  form->adresse = champ(QStringLiteral("Adresse"), "adresse", "adresse");
  form->salaire = champ(QStringLiteral("Salaire de base"), "salaire", "salaire");
  form->prime = champ(QStringLiteral("Prime"), "prime", "prime");
  // Shown as a person types an amount, so that saving unchanged reads it back.
  for (QLineEdit* m : {form->salaire, form->prime})
    if (!m->text().trimmed().isEmpty()) m->setText(montants::formatFr(personnel::montant(m->text())));
  form->entree = date(QStringLiteral("Date d'entrée"), "dateEntree", "date_entree");
  // A new worker gets the firm's currency. One stored in a currency the firm no longer lists keeps
  // it, since choisir adds it to the box.
  form->devise = choix(QStringLiteral("Devise"), "devise", devisesEntreprise::toutes(), "devise",
                       devisesEntreprise::deFirme());
  form->nom->setFocus();

  auto* boutons = new QHBoxLayout;
  form->annuler = bouton::simple(QStringLiteral("Annuler"), f, "danger", QStringLiteral("annuler"));
  form->enregistrer = bouton::simple(QStringLiteral("Enregistrer"), f, {}, QStringLiteral("enregistrer"));
  // Enter in a text field therefore saves; the date fields swallow the key to open their picker.
  form->enregistrer->setDefault(true);
  boutons->addWidget(form->annuler);
  boutons->addWidget(form->enregistrer);
  corps->addLayout(boutons);
  connect(form->annuler, &QPushButton::clicked, f, &QDialog::close);
  // The sheet travels as a QPointer because it can be destroyed while the save is waiting.
  connect(form->enregistrer, &QPushButton::clicked, this,
          [this, f] { lancerTache(sauver(QPointer<QDialog>(f)), gestionPersonnel::kContexte); });
  feuillesClients::montrer(f, this);
}

// Checks the form, writes the row, sends the picked photo when online, reloads the list, then
// syncs. The checks come before any wait and before _occupe is set, so a refusal leaves the sheet
// just as it was.
QCoro::Task<> GestionPersonnel::sauver(QPointer<QDialog> feuille) {
  // _occupe is shared with desactiver, so a second press or a deactivation under way makes this
  // call do nothing.
  if (_occupe || !_form) co_return;
  Formulaire* f = _form;
  // A name made only of spaces is refused too, though an accepted name is saved as typed, outer
  // spaces included.
  if (f->nom->text().trimmed().isEmpty()) {
    Avis::erreur(QStringLiteral("Le nom est obligatoire"), Avis::kDureeCourteMs, window());
    co_return;
  }
  // Both may stay empty (no salary recorded yet); whatever is typed must be an amount.
  QString refus;
  const std::optional<double> salaire =
      erreurChamp::lireMontant(f->salaire, QStringLiteral("Salaire de base"), &refus);
  const std::optional<double> prime = erreurChamp::lireMontant(f->prime, QStringLiteral("Prime"), &refus);
  // An unset value means the text was refused, and refus then holds the message. Zero is a set
  // optional and passes.
  if (!salaire || !prime) {
    Avis::erreur(refus, Avis::kDureeCourteMs, window());
    co_return;
  }
  QPointer<GestionPersonnel> self(this);
  // From here on, the paths that return early do so because the screen is gone; the others reach
  // the line that clears _occupe.
  _occupe = true;
  f->enregistrer->setEnabled(false);
  f->enregistrer->setText(QStringLiteral("…"));
  f->annuler->setEnabled(false);
  const bool ajout = !f->id;
  bool fait = false;
  try {
    // "no" is the stored word for a worker without a photo.
    QString photo = f->photo.isEmpty() ? QStringLiteral("no") : f->photo;
    const QString choisie = f->photoChoisie;
    // Offline, the picture is copied before the row is written, because the row must carry the
    // value copierPhoto returns. Online, the row keeps its former photo value and the file is sent
    // separately after the save.
    if (!_ctx.enLigne && !choisie.isEmpty()) photo = personnel::copierPhoto(choisie);
    const Row v{{QStringLiteral("nom"), f->nom->text()},
                {QStringLiteral("civilite"), f->civilite->currentText()},
                {QStringLiteral("date_naissance"), f->naissance->text()},
                {QStringLiteral("etat_civil"), f->etatCivil->currentText()},
                {QStringLiteral("fonction"), f->fonction->text()},
                {QStringLiteral("telephone"), f->telephone->text()},
                {QStringLiteral("email"), f->email->text()},
                {QStringLiteral("adresse"), f->adresse->text()},
                {QStringLiteral("salaire"), *salaire},
                {QStringLiteral("date_entree"), f->entree->text()},
                {QStringLiteral("iu"), f->matricule->text()},
                {QStringLiteral("prime"), *prime},
                {QStringLiteral("devise"), f->devise->currentText()},
                {QStringLiteral("photo"), photo}};
    // Copied, like choisie above, because the sheet may close during the write and take the form
    // with it; the upload below must not read f.
    const QString matricule = f->matricule->text();
    co_await personnel::enregistrer(_ctx, f->id, v);
    if (!self) co_return;
    if (_ctx.enLigne && !choisie.isEmpty()) {
      QString echec;
      // Sent only after the row is written. A failed upload is reported but does not undo the
      // save, which still counts as done.
      co_await personnel::envoyerPhoto(_ctx.idm, matricule, choisie, &echec);
      if (!self) co_return;
      if (!echec.isEmpty()) Avis::erreur(echec, Avis::kDureeCourteMs, window());
    }
    // Set as soon as the worker is recorded, ahead of the reload and the sync, so that trouble in
    // those closes the sheet all the same instead of inviting a second save.
    fait = true;
    co_await charger();
    if (!self) co_return;
    Avis::succes(ajout ? QStringLiteral("Travailleur ajouté") : QStringLiteral("Travailleur modifié"),
                 Avis::kDureeCourteMs, window());
    co_await envoyer();
    if (!self) co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  _occupe = false;
  // A refused save keeps what was typed.
  if (feuille && _form == f) {
    if (fait) {
      feuille->close();
      // Destroying the sheet is what frees the form and resets _form, through the connections made
      // in ouvrirFormulaire.
      feuille->deleteLater();
    } else {
      f->enregistrer->setEnabled(true);
      f->enregistrer->setText(QStringLiteral("Enregistrer"));
      f->annuler->setEnabled(true);
    }
  }
}

// Asks first, then deactivates, reloads and syncs. The success notice comes last, after any notice
// from the sync.
QCoro::Task<> GestionPersonnel::desactiver(qint64 id) {
  if (_occupe) co_return;
  QPointer<GestionPersonnel> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("dialogueDesactiver"), QStringLiteral("Confirmation"),
      QStringLiteral("Voulez-vous vraiment désactiver ce travailleur ?"), QStringLiteral("Non"),
      QStringLiteral("Oui"), "danger");
  // _occupe is tested again because it is not held during the question: a save may have started
  // while the dialog was open.
  if (!oui || !self || _occupe) co_return;
  _occupe = true;
  try {
    co_await personnel::desactiver(_ctx, id);
    if (!self) co_return;
    co_await charger();
    if (!self) co_return;
    co_await envoyer();
    if (!self) co_return;
    Avis::succes(QStringLiteral("Travailleur désactivé"), Avis::kDureeCourteMs, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  _occupe = false;
}

// The context is changed before the reload, since charger reads the branch from it. Any load still
// running for the former branch is outnumbered and dropped.
QCoro::Task<> GestionPersonnel::choisirSuccursale() {
  if (!_ctx.admin()) co_return;
  QPointer<GestionPersonnel> self(this);
  const auto choix =
      co_await montrerChoixSuccursale(self.data(), &DatabaseService::instance(), _ctx.idm, _ctx.enLigne);
  // No choice means the chooser was dismissed, and the displayed branch stays.
  if (!self || !choix) co_return;
  _ctx.idSucAffiche = choix->id;
  _ctx.nomSuccursale = choix->nom;
  majTitre();
  co_await charger();
}

// Sends local changes and reports the outcome. Errors are turned into a notice here, so sauver and
// desactiver go on after a failed sync, the change being already recorded.
QCoro::Task<> GestionPersonnel::envoyer() {
  QPointer<GestionPersonnel> self(this);
  setChargement(true);
  try {
    const QString t = co_await personnel::envoyer();
    if (!self) co_return;
    // Success is recognised by its exact French text, so this wording must match what
    // personnel::envoyer returns, or a success would be announced as an error. An empty text shows
    // nothing.
    if (t == QStringLiteral("Synchronisation réussie"))
      Avis::succes(t, Avis::kDureeCourteMs, window());
    else if (!t.isEmpty())
      Avis::erreur(t, Avis::kDureeCourteMs, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur export: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setChargement(false);
}

QCoro::Task<> GestionPersonnel::recevoir() {
  QPointer<GestionPersonnel> self(this);
  setChargement(true);
  try {
    const QString t = co_await personnel::recevoir();
    if (!self) co_return;
    // Same convention as in envoyer: the exact text decides. Only a successful import rereads the
    // workers, and its notice waits for the new list.
    if (t == QStringLiteral("Import réussi")) {
      co_await charger();
      if (!self) co_return;
      Avis::succes(t, Avis::kDureeCourteMs, window());
    } else if (!t.isEmpty()) {
      Avis::erreur(t, Avis::kDureeCourteMs, window());
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur import: ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setChargement(false);
}

QCoro::Task<> GestionPersonnel::exporterPhotos() {
  QPointer<GestionPersonnel> self(this);
  setChargement(true);
  try {
    const personnel::Compte c = co_await personnel::exporterPhotos();
    if (!self) co_return;
    // The figures are successes over attempts: 3 sent out of 5 reads "Photos exportées : 3/5".
    // Zero attempts gets its own sentence instead of "0/0".
    Avis::info(c.tentes == 0 ? QStringLiteral("Aucune photo locale à exporter.")
                             : QStringLiteral("Photos exportées : ") + QString::number(c.reussis) +
                                   QLatin1Char('/') + QString::number(c.tentes),
               Avis::kDureeCourteMs, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur export photos : ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setChargement(false);
}

QCoro::Task<> GestionPersonnel::importerPhotos() {
  QPointer<GestionPersonnel> self(this);
  setChargement(true);
  try {
    const personnel::Compte c = co_await personnel::importerPhotos();
    if (!self) co_return;
    // Rereads the rows whatever the count, so the list shows the state after the import before the
    // figures appear.
    co_await charger();
    if (!self) co_return;
    Avis::info(c.tentes == 0 ? QStringLiteral("Aucune photo serveur à importer.")
                             : QStringLiteral("Photos importées : ") + QString::number(c.reussis) +
                                   QLatin1Char('/') + QString::number(c.tentes),
               Avis::kDureeCourteMs, window());
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur import photos : ") + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setChargement(false);
}

void GestionPersonnel::ouvrirCarte(const Row& travailleur) {
  if (Navigateur* n = Navigateur::de(this))
    n->push(QStringLiteral("CarteTravailleurScreen"), {{QStringLiteral("travailleur"), travailleur}});
}

// Offers the workers currently listed, so an active search also narrows this choice.
void GestionPersonnel::choisirPourCarte() {
  if (_affiches.isEmpty()) {
    Avis::erreur(QStringLiteral("Aucun travailleur enregistré."), Avis::kDureeCourteMs, window());
    return;
  }
  QVBoxLayout* corps = nullptr;
  QDialog* f = feuillesClients::feuille(this, QStringLiteral("choixCarte"), &corps);
  auto* titre = new QLabel(QStringLiteral("Choisir un travailleur pour la carte"), f);
  titre->setStyleSheet(QStringLiteral("font-weight: 700;"));
  corps->addWidget(titre);
  auto* liste = new QListWidget(f);
  liste->setObjectName(QStringLiteral("listeCarte"));
  for (const Row& l : _affiches) {
    auto* item = new QListWidgetItem(QStringLiteral("🪪  ") + gestionPersonnel::nomComplet(l) +
                                     QLatin1Char('\n') + enTexte::champ(l, "fonction") +
                                     QStringLiteral(" · Mat. ") + enTexte::champ(l, "iu"));
    // The whole row rides along with the item, next to its plain text.
    item->setData(Qt::UserRole, l);
    liste->addItem(item);
  }
  liste->setItemDelegate(listeTravailleurs::delegueChoix(liste));
  liste->setFrameShape(QFrame::NoFrame);
  liste->setProperty("role", QStringLiteral("transparent"));
  // Six tenths of the window less 80 pixels: a window 900 high gives 540 - 80 = 460.
  liste->setMinimumHeight(int(window()->height() * 0.6) - 80);
  corps->addWidget(liste);
  connect(liste, &QListWidget::itemClicked, this, [this, f, liste](QListWidgetItem* it) {
    const Row l = _affiches.value(liste->row(it));
    f->close();
    ouvrirCarte(l);
  });
  feuillesClients::montrer(f, this);
}

// Opens the same screen as a single card, with the filtered workers added under "travailleurs".
// The first one also fills "travailleur", hence the refusal of an empty list above.
void GestionPersonnel::imprimerCartesMasse() {
  if (_affiches.isEmpty()) {
    Avis::erreur(QStringLiteral("Aucun travailleur à imprimer."), Avis::kDureeCourteMs, window());
    return;
  }
  QVariantList liste;
  for (const Row& l : _affiches) liste << l;
  if (Navigateur* n = Navigateur::de(this))
    n->push(QStringLiteral("CarteTravailleurScreen"),
            {{QStringLiteral("travailleur"), _affiches.first()}, {QStringLiteral("travailleurs"), liste}});
}

// Gives the two days, or nothing when the screen is gone, the dialog was not accepted, or either
// day was never picked. Callers can thus treat an empty result as a cancellation.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> GestionPersonnel::choisirPeriode() {
  QPointer<GestionPersonnel> self(this);
  // On the heap, and the days beside it: the dialog goes once closed, a picker may still answer.
  auto* d = new QDialog(this);
  d->setObjectName(QStringLiteral("dialoguePeriode"));
  d->setWindowTitle(QStringLiteral("Générer rapport"));
  d->setMinimumWidth(340);
  auto* v = disposition::colonne(d, {24, 20, 24, 20}, 8);
  auto* titre = libelle::simple(QStringLiteral("Générer rapport"), d, "titre");
  v->addWidget(titre);
  // Slot 0 is the start and slot 1 the end, in step with the names and labels below. A slot stays
  // unset until its picker answers.
  auto dates = std::make_shared<std::array<std::optional<QDate>, 2>>();
  const char* noms[2] = {"dateDebut", "dateFin"};
  const QString libelles[2] = {QStringLiteral("Date de début"), QStringLiteral("Date de fin")};
  for (int i = 0; i < 2; ++i) {
    v->addWidget(new QLabel(libelles[i], d));
    auto* champ = new QLineEdit(d);
    champ->setObjectName(QString::fromLatin1(noms[i]));
    champ->setReadOnly(true);
    champ->setPlaceholderText(formatsDate::kJourStocke);
    v->addWidget(champ);
    new gestionPersonnel::OuvreurDate(champ, [d, champ, dates, i, libelle = libelles[i]] {
      // Parameters again, not captures, so the values live in the coroutine's frame while the
      // picker is open; jours shares ownership of the array.
      lancerTache(
          [](QPointer<QDialog> dlg, QPointer<QLineEdit> cible,
             std::shared_ptr<std::array<std::optional<QDate>, 2>> jours, int rang,
             QString libelle) -> QCoro::Task<> {
            const auto j = co_await dialogueDate::choisir(dlg, libelle, horloge::maintenant().date(),
                                                          QDate(2020, 1, 1), QDate(3100, 1, 1));
            // Dismissing the picker keeps the day chosen before. A day arriving after the dialog
            // or its field is gone is ignored.
            if (!j || !dlg || !cible) co_return;
            (*jours)[rang] = *j;
            cible->setText(j->toString(formatsDate::kJourStocke));
          }(d, champ, dates, i, libelle),
          gestionPersonnel::kContexte);
    });
  }
  v->addSpacing(8);
  auto* boutons = new QDialogButtonBox(d);
  auto* annuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
  annuler->setObjectName(QStringLiteral("annulerPeriode"));
  annuler->setProperty("role", "discret");
  auto* valider = boutons->addButton(QStringLiteral("Valider"), QDialogButtonBox::AcceptRole);
  valider->setObjectName(QStringLiteral("validerPeriode"));
  valider->setProperty("role", "primaire");
  connect(boutons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  connect(boutons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  v->addWidget(boutons);
  const int r = co_await dialogueDate::attendre(d);
  if (!self || r != QDialog::Accepted || !(*dates)[0] || !(*dates)[1]) co_return std::nullopt;
  co_return std::make_pair(*(*dates)[0], *(*dates)[1]);
}

// One period dialog serves both pay documents; historique only selects which is made.
QCoro::Task<> GestionPersonnel::documentPaie(bool historique) {
  QPointer<GestionPersonnel> self(this);
  const auto p = co_await choisirPeriode();
  if (!self || !p) co_return;
  if (historique)
    co_await historiquePaie(p->first, p->second);
  else
    co_await etatPaie(p->first, p->second);
}

// The context is copied into the reader, so changing branch during the reading does not alter this
// document. fin limits the rows read; the PDF builder receives only the start day.
QCoro::Task<> GestionPersonnel::etatPaie(QDate debut, QDate fin) {
  return offrirDocumentPaie([ctx = _ctx, debut, fin] { return personnel::lignesPaie(ctx, debut, fin); },
                            [debut](const Rows& l) { return personnel::pdfEtat(l, debut); },
                            QStringLiteral("etat_paie"), QStringLiteral("Erreur rapport: "));
}

QCoro::Task<> GestionPersonnel::historiquePaie(QDate debut, QDate fin) {
  return offrirDocumentPaie([ctx = _ctx, debut, fin] { return personnel::historiquePaie(ctx, debut, fin); },
                            [debut](const Rows& l) { return personnel::pdfHistorique(l, debut); },
                            QStringLiteral("historique_paie"), QStringLiteral("Erreur historique: "));
}

// Common path of the two pay documents: read the rows, build the PDF, offer it. Both functions are
// taken by value so that they and their captures stay alive in this coroutine's frame across the
// wait; references to the caller's temporaries would not.
QCoro::Task<> GestionPersonnel::offrirDocumentPaie(std::function<QCoro::Task<Rows>()> lire,
                                                   std::function<QByteArray(const Rows&)> pdf, QString nom,
                                                   QString echec) {
  QPointer<GestionPersonnel> self(this);
  setChargement(true);
  try {
    const Rows lignes = co_await lire();
    if (!self) co_return;
    const QByteArray document = pdf(lignes);
    // The list returns before the offer, which waits on the user, so the spinner does not turn
    // behind it. The early return then skips the closing call below.
    setChargement(false);
    co_await proposerPdf(document, nom);
    co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    // echec is the prefix given by the caller, so the same handler names the right document,
    // whether reading, building or offering threw.
    Avis::erreur(echec + texteErreur(e), Avis::kDureeCourteMs, window());
  }
  setChargement(false);
}

// Writes a working copy first, then offers to share, show or save that file.
QCoro::Task<> GestionPersonnel::proposerPdf(QByteArray pdf, QString nom) {
  const QString copie = rapportGenere::ecrireCopieTravail(pdf, nom);
  // An empty path is how a failed write is told. Throwing leaves the notice to offrirDocumentPaie
  // and keeps _dernierPdf on the last copy that was written.
  if (copie.isEmpty()) throw ErreurMeruva(QStringLiteral("Écriture du PDF impossible"));
  _dernierPdf = copie;
  rapportGenere::Options o;
  o.titre = QStringLiteral("PDF généré");
  o.boutons = {rapportGenere::Partager, rapportGenere::Afficher, rapportGenere::Sauvegarder};
  o.textePartage = nom;
  // nom is captured by value because the options are moved away and the save may be asked for
  // later.
  o.sauvegarde = [nom](const QString& travail) { return rapportGenere::sauvegarder(travail, nom); };
  co_await rapportGenere::proposer(QPointer<QWidget>(this), copie, std::move(o));
}
