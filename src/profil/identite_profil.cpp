/*
 * Builds the identity form row by row, fills it from the preferences, checks it and gathers it
 * into the ProfilTexte to send. ligne() and bloc() create the labelled fields and register them in
 * _champs under a form key; charger(), texte() and valider() then reach the fields through that
 * table, so a key must be spelled the same everywhere. Typing in those fields leaves through the
 * modifie signal, and _chargement keeps a load from looking like typing. The phone number goes its
 * own way: its widget is replaced when a different number is loaded, and what it reports is kept
 * in members beside the table.
 */
#include "profil/identite_profil.h"

#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "core/taux_change.h"
#include "ui/bouton.h"
#include "ui/champ_telephone_whatsapp.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/icone_theme.h"
#include "ui/voile.h"

namespace {
// Opens its dialog when the read-only field is clicked or activated from the keyboard.
class OuvreurChampProfil : public QObject {
 public:
  // The field is the parent, so the filter dies with it and callers can create it with new and
  // keep no pointer.
  OuvreurChampProfil(QLineEdit* champ, std::function<void()> ouvrir)
      : QObject(champ), _ouvrir(std::move(ouvrir)) {
    // Installed on this one field only, which is what makes the unchecked cast in eventFilter()
    // valid.
    champ->installEventFilter(this);
  }

 protected:
  // Returning true swallows the event, false hands it on to the field. A disabled field opens
  // nothing.
  bool eventFilter(QObject* o, QEvent* e) override {
    const auto* champ = static_cast<QLineEdit*>(o);
    if (!champ->isEnabled()) return false;
    // Acts on the release rather than the press, so the click is over before a dialog takes the
    // focus.
    if (e->type() == QEvent::MouseButtonRelease) {
      _ouvrir();
      return true;
    }
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      // Return is the main key and Enter the one on the numeric pad, which Qt reports as two
      // codes. Other keys, Tab among them, pass through, so keyboard navigation still works.
      if (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) {
        _ouvrir();
        return true;
      }
    }
    return false;
  }

 private:
  std::function<void()> _ouvrir;
};

// Builds a modal list with one flat button per choice and hands the clicked text to `choisi`. It
// returns as soon as the dialog is shown, so the answer comes later through the callback, and
// closing the dialog without a click never calls it.
QDialog* dialogueChoixProfil(QWidget* parent, const QString& nom, const QString& titre,
                             const QStringList& choix, std::function<void(const QString&)> choisi) {
  auto* d = new QDialog(parent);
  d->setObjectName(nom);
  d->setWindowTitle(titre);
  // The dialog frees itself once closed, so a caller must not keep the returned pointer beyond
  // that.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setMinimumWidth(300);
  auto* l = disposition::colonne(d, {20, 18, 20, 14});
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  l->addWidget(t);
  auto* liste = new QWidget(d);
  auto* ll = disposition::colonne(liste, {}, 2);
  QPushButton* premier = nullptr;
  for (const QString& c : choix) {
    // The button's name joins the dialog's name and the choice, as in "dialogueCivilite_Mme", so
    // two equal choices would share one name.
    auto* b = bouton::simple(c, liste, {}, nom + QStringLiteral("_") + c);
    b->setFlat(true);
    // Everything is captured by copy because the click comes after this function has returned and
    // its parameters are gone. The choice is delivered before accept(), while the dialog is still
    // open.
    QObject::connect(b, &QPushButton::clicked, d, [d, c, choisi] {
      choisi(c);
      d->accept();
    });
    ll->addWidget(b);
    if (!premier) premier = b;
  }
  // Up to eight choices are laid out directly and a longer list scrolls: the three titles of
  // choisirCivilite() show whole, the 36 sizes of choisirTaille() go into the scroll area.
  if (choix.size() > 8) {
    auto* defile = new QScrollArea(d);
    defile->setWidgetResizable(true);
    defile->setWidget(liste);
    defile->setMinimumHeight(360);
    l->addWidget(defile);
  } else {
    l->addWidget(liste);
  }
  clavier::premierFocus(d, premier);
  clavier::retour(d);
  poserVoile(d);
  // open() makes the dialog window-modal without a nested event loop, unlike exec().
  d->open();
  return d;
}
}  // namespace

// Left out on purpose of reading: secteur, email and role, which charger() makes read-only, and
// also civilite, password and telephone. The list is built on the first call and the same object
// is returned afterwards.
const QStringList& IdentiteProfil::clesSilencieuses() {
  static const QStringList c{QStringLiteral("nom"),
                             QStringLiteral("taux"),
                             QStringLiteral("entreprise"),
                             QStringLiteral("nomsuccursale"),
                             QStringLiteral("adresse"),
                             QStringLiteral("info"),
                             QStringLiteral("mentionfacture"),
                             QStringLiteral("mentionproforma")};
  return c;
}

// Rows appear in the order of these calls, so moving a call moves the field on screen. charger()
// looks up its keys without checking that they exist, so a key removed here must be removed there
// as well.
IdentiteProfil::IdentiteProfil(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("formulaireIdentite"));
  _disposition = disposition::colonne(this, {12, 0, 12, 0}, 4);
  ligne(QStringLiteral("nom"), QStringLiteral("Nom"));
  // The phone gets a layout of its own so that a replacement widget lands in the same place,
  // between the name and the rate, instead of at the end of the form.
  _placeTelephone = new QVBoxLayout;
  _disposition->addLayout(_placeTelephone);
  // Creates an empty, disabled phone field, so _telephone is set from here on; charger() puts in
  // the real number and the rights.
  poserTelephone({}, false);
  ligne(QStringLiteral("taux"), QStringLiteral("Taux de change"));
  ligne(QStringLiteral("entreprise"), QStringLiteral("Entreprise"));
  ligne(QStringLiteral("nomsuccursale"), QStringLiteral("Nom de la succursale"));
  ligne(QStringLiteral("secteur"), QStringLiteral("Secteur"));
  bloc(QStringLiteral("adresse"), QStringLiteral("Adresse"));
  auto* civilite = ligne(QStringLiteral("civilite"), QStringLiteral("Civilité"));
  // Read-only stops typing but still lets the field take focus and clicks, which the opener below
  // needs. Disabling it would make the opener ignore them.
  civilite->setReadOnly(true);
  civilite->setCursor(Qt::PointingHandCursor);
  new OuvreurChampProfil(civilite, [this] { choisirCivilite(); });
  ligne(QStringLiteral("email"), QStringLiteral("Email"));
  auto* mdp = ligne(QStringLiteral("password"), QStringLiteral("Mot de passe"), true);
  auto* oeil = mdp->addAction(
      iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
        // The eye is drawn in proportion to the size t. For 20 by 20, r runs from y 5 to 15 and
        // the two control points sit at y -1 and 21; a quadratic curve goes only halfway to its
        // control point, so the lids peak at 4.5 and 15.5. The pupil has a radius of 2.6.
        p.setPen(QPen(c, 1.6));
        const QRectF r(1, t.height() * 0.25, t.width() - 2, t.height() * 0.5);
        QPainterPath contour;
        contour.moveTo(r.left(), r.center().y());
        contour.quadTo(r.center().x(), r.top() - r.height() * 0.6, r.right(), r.center().y());
        contour.quadTo(r.center().x(), r.bottom() + r.height() * 0.6, r.left(), r.center().y());
        p.drawPath(contour);
        p.setBrush(c);
        p.drawEllipse(r.center(), t.width() * 0.13, t.width() * 0.13);
      }),
      QLineEdit::TrailingPosition);
  oeil->setObjectName(QStringLiteral("oeilMotDePasse"));
  oeil->setCheckable(true);
  oeil->setToolTip(QStringLiteral("Afficher le mot de passe"));
  // The tooltip names what the next click will do, so it changes together with the echo mode.
  connect(oeil, &QAction::toggled, mdp, [mdp, oeil](bool voir) {
    mdp->setEchoMode(voir ? QLineEdit::Normal : QLineEdit::Password);
    oeil->setToolTip(voir ? QStringLiteral("Masquer le mot de passe")
                          : QStringLiteral("Afficher le mot de passe"));
  });
  ligne(QStringLiteral("role"), QStringLiteral("Rôle"));
  ligne(QStringLiteral("info"), QStringLiteral("RCCM et IDNAT."));
  ligne(QStringLiteral("modifier_vente"), QStringLiteral("Modifier prix de vente"));
  bloc(QStringLiteral("mentionfacture"), QStringLiteral("Note de bas de Facture"));
  bloc(QStringLiteral("mentionproforma"), QStringLiteral("Note de bas de Facture Pro forma"));
  for (const auto& [cle, libelle] :
       {std::pair{QStringLiteral("taille_entete"), QStringLiteral("Taille pour entête de Facture / Reçu")},
        std::pair{QStringLiteral("taille_normal"),
                  QStringLiteral("Taille pour le corps de Facture / Reçu")}}) {
    auto* t = ligne(cle, libelle);
    t->setReadOnly(true);
    t->setCursor(Qt::PointingHandCursor);
    // `cle = cle` makes a copy under the same name: a structured binding cannot be captured
    // directly before C++20, and the pair it refers to is gone once the loop ends.
    new OuvreurChampProfil(t, [this, cle = cle, t] { choisirTaille(cle, t); });
  }
}

// Adds a label and a one-line field under it, and registers the field under `cle`. The returned
// pointer is for callers that adjust the field further; the form owns it.
QLineEdit* IdentiteProfil::ligne(const QString& cle, const QString& libelle, bool masque) {
  auto* l = new QLabel(libelle, this);
  l->setProperty("role", "discret");
  _disposition->addWidget(l);
  auto* e = new QLineEdit(this);
  e->setObjectName(QStringLiteral("champ_") + cle);
  e->setAccessibleName(libelle);
  if (masque) e->setEchoMode(QLineEdit::Password);
  _disposition->addWidget(e);
  _champs.insert(cle, e);
  // textEdited fires for typing but not for setText(), so neither a load nor a choice made in a
  // dialog emits modifie.
  connect(e, &QLineEdit::textEdited, this, [this, cle](const QString& t) { Q_EMIT modifie(cle, t); });
  return e;
}

// The counterpart of ligne() for longer text, registered in the same table.
QPlainTextEdit* IdentiteProfil::bloc(const QString& cle, const QString& libelle) {
  auto* l = new QLabel(libelle, this);
  l->setProperty("role", "discret");
  _disposition->addWidget(l);
  auto* e = new QPlainTextEdit(this);
  e->setObjectName(QStringLiteral("champ_") + cle);
  e->setAccessibleName(libelle);
  // Tab moves on to the next field instead of inserting a tab character into the text.
  e->setTabChangesFocus(true);
  // Room for two lines of text plus 22 pixels: with a line spacing of 17 the field is 56 high.
  // Longer text scrolls inside it.
  e->setFixedHeight(e->fontMetrics().lineSpacing() * 2 + 22);
  _disposition->addWidget(e);
  _champs.insert(cle, e);
  // QPlainTextEdit has no signal reserved for typing: textChanged also fires when charger() sets
  // the text. Without the _chargement test, a load would be announced as edits by the user.
  connect(e, &QPlainTextEdit::textChanged, this, [this, cle, e] {
    if (!_chargement) Q_EMIT modifie(cle, e->toPlainText());
  });
  return e;
}

// Shows `numero` in the phone field, usable only when `actif`. The number is given to the widget's
// constructor, so a different number means a new widget; the same number keeps the current one,
// along with anything typed in it, and changes only whether it is enabled.
void IdentiteProfil::poserTelephone(const QString& numero, bool actif) {
  if (_telephone && numero == _telephoneCharge) {
    _telephone->setEnabled(actif);
    return;
  }
  // Deleting the widget also takes it out of its layout and drops its connection. The table still
  // holds the old pointer until the insert below overwrites it, so nothing may look up "telephone"
  // in between.
  delete _telephone;
  _telephoneCharge = numero;
  // What was reported belonged to the old number, so it is forgotten, and the new one counts as
  // valid until the widget says otherwise.
  _telephoneSignale.clear();
  _telValide = true;
  _telephone = new ChampTelephoneWhatsapp(QStringLiteral("Téléphone (WhatsApp)"), this, actif, numero);
  _telephone->setObjectName(QStringLiteral("champ_telephone"));
  _placeTelephone->addWidget(_telephone);
  _champs.insert(QStringLiteral("telephone"), _telephone);
  // Only records the phone's state for profil() and telephoneValide(); modifie is not emitted. An
  // empty number counts as valid, and an empty dialling code becomes 243.
  connect(_telephone, &ChampTelephoneWhatsapp::change, this,
          [this](const QString& n, const QString& indicatif, const QString&, bool valide) {
            _telephoneSignale = n;
            _indicatif = indicatif.isEmpty() ? QStringLiteral("243") : indicatif;
            _telValide = n.isEmpty() || valide;
          });
}

// Gives the current text of a field whatever its widget type. The phone is neither kind of text
// field, so it is asked for its number. An unknown key gives an empty string.
QString IdentiteProfil::texte(const QString& cle) const {
  QWidget* w = _champs.value(cle);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<QPlainTextEdit*>(w)) return b->toPlainText();
  if (cle == QLatin1String("telephone") && _telephone) return _telephone->numero();
  return {};
}

QString IdentiteProfil::tailleEntete() const { return texte(QStringLiteral("taille_entete")); }
QString IdentiteProfil::tailleNormal() const { return texte(QStringLiteral("taille_normal")); }

void IdentiteProfil::charger(const PreferencesStore& prefs, const QString& role) {
  // Must be set before the first field is filled and cleared after the last one, because the
  // multi-line fields signal each change of text.
  _chargement = true;
  _admin = role == QStringLiteral("Admin");
  // Pairs each form key with its preference key. They differ only for the two invoice notes, such
  // as mentionfacture stored as mention_facture. Password, sizes and phone are missing because
  // each needs its own treatment below.
  const struct {
    const char* cle;
    const char* pref;
  } lignes[] = {{"nom", "nom"},
                {"taux", "taux"},
                {"entreprise", "entreprise"},
                {"nomsuccursale", "nomsuccursale"},
                {"secteur", "secteur"},
                {"adresse", "adresse"},
                {"civilite", "civilite"},
                {"email", "email"},
                {"role", "role"},
                {"info", "info"},
                {"modifier_vente", "modifier_vente"},
                {"mentionfacture", "mention_facture"},
                {"mentionproforma", "mention_proforma"}};
  for (const auto& l : lignes) {
    // An older sign-in may have stored the text "null": it is no value either.
    QString v = prefs.texte(QLatin1String(l.pref));
    if (v == QStringLiteral("null")) v.clear();
    QWidget* w = _champs.value(QLatin1String(l.cle));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v);
    if (auto* b = qobject_cast<QPlainTextEdit*>(w)) b->setPlainText(v);
  }
  // The sizes fall back to 12.0 for the header and 11.0 for the body when nothing is stored, in
  // the same form as the choices of choisirTaille().
  qobject_cast<QLineEdit*>(_champs.value(QStringLiteral("taille_entete")))
      ->setText(prefs.texte(QStringLiteral("taille_entete"), QStringLiteral("12.0")));
  qobject_cast<QLineEdit*>(_champs.value(QStringLiteral("taille_normal")))
      ->setText(prefs.texte(QStringLiteral("taille_normal"), QStringLiteral("11.0")));
  auto* mdp = qobject_cast<QLineEdit*>(_champs.value(QStringLiteral("password")));
  // Emptied at each load, so a password typed earlier does not survive a reload and get sent by a
  // later save.
  mdp->clear();
  mdp->setPlaceholderText(QStringLiteral("Laisser vide pour garder le mot de passe actuel"));

  // Only the role "Admin" may edit these firm fields; others can still select and copy the text.
  // `nom` is not in the list and stays editable for every role.
  for (const char* cle :
       {"taux", "entreprise", "nomsuccursale", "adresse", "info", "mentionfacture", "mentionproforma"}) {
    QWidget* w = _champs.value(QLatin1String(cle));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(!_admin);
    if (auto* b = qobject_cast<QPlainTextEdit*>(w)) b->setReadOnly(!_admin);
    w->setProperty("lectureSeule", !_admin);
  }
  // Read-only for every role, the admin included.
  for (const char* cle : {"secteur", "email", "role", "modifier_vente"})
    qobject_cast<QLineEdit*>(_champs.value(QLatin1String(cle)))->setReadOnly(true);
  const QString tel = prefs.texte(QStringLiteral("telephone"));
  // Comes after _admin is known, since that decides whether the phone can be used.
  poserTelephone(tel == QStringLiteral("null") ? QString() : tel, _admin);
  _chargement = false;
}

// Runs every check even after one has failed, so all the messages appear at once. A field that
// passes gets an empty message, which replaces the one from an earlier attempt.
bool IdentiteProfil::valider(const QString& role, bool credentielStocke) {
  const struct {
    const char* cle;
    const char* message;
  } nonVides[] = {{"nom", "Veuillez entrer votre nom"},
                  {"taux", "Veuillez entrer le taux de change"},
                  {"entreprise", "Veuillez saisir nom de entreprise"},
                  {"nomsuccursale", "Veuillez saisir nom de la succursale"},
                  {"secteur", "Veuillez saisir nom du secteur"},
                  {"adresse", "Veuillez entrer adresse"},
                  {"civilite", "Veuillez choisir votre civilité"},
                  {"email", "Veuillez entrer votre email"},
                  {"role", "Veuillez saisir le rôle"}};
  bool ok = true;
  for (const auto& c : nonVides) {
    QWidget* w = _champs.value(QLatin1String(c.cle));
    const bool vide = texte(QLatin1String(c.cle)).isEmpty();
    erreurChamp::montrer(w, vide ? QString::fromUtf8(c.message) : QString());
    ok = ok && !vide;
  }
  // Skipped when the rate is empty, so that the "please enter" message set by the loop above is
  // not replaced. Otherwise the parser's refusal is shown, or nothing when the rate is accepted.
  if (const QString saisi = texte(QStringLiteral("taux")); !saisi.isEmpty()) {
    const lecteurNombre::MontantSaisi taux = tauxChange::saisie(saisi, QStringLiteral("Taux de change"));
    erreurChamp::montrer(_champs.value(QStringLiteral("taux")), taux.refus);
    ok = ok && taux;
  }
  QWidget* mdp = _champs.value(QStringLiteral("password"));
  const QString m = texte(QStringLiteral("password"));
  QString erreurMdp;
  // An empty password passes only if a credential is stored. A typed one needs six characters:
  // "abcde" is refused, "abcdef" is accepted.
  if (m.isEmpty() && !credentielStocke)
    erreurMdp = QStringLiteral("Veuillez entrer un mot de passe");
  else if (!m.isEmpty() && m.size() < 6)
    erreurMdp = QStringLiteral("Le mot de passe doit contenir au moins 6 caractères");
  erreurChamp::montrer(mdp, erreurMdp);
  ok = ok && erreurMdp.isEmpty();
  // Only the owner edits the number; another role's save does not look at it.
  if (role == QStringLiteral("Admin") && _telephone && !_telephone->valider().isEmpty()) ok = false;
  return ok;
}

// Reads the fields as they stand without checking them, so valider() should have passed first. The
// phone is the number the widget last reported, or the loaded one while it has reported none.
// Secteur, role, modifier_vente and the two sizes are not part of the result.
ProfilTexte IdentiteProfil::profil(const QString& motDePasseStocke) const {
  const QString mdp = texte(QStringLiteral("password"));
  return {{QStringLiteral("nom"), texte(QStringLiteral("nom"))},
          {QStringLiteral("password"), mdp.isEmpty() ? motDePasseStocke : mdp},
          {QStringLiteral("taux"), tauxChange::texteProfil(texte(QStringLiteral("taux")))},
          {QStringLiteral("email"), texte(QStringLiteral("email"))},
          {QStringLiteral("civilite"), texte(QStringLiteral("civilite"))},
          {QStringLiteral("entreprise"), texte(QStringLiteral("entreprise"))},
          {QStringLiteral("info"), texte(QStringLiteral("info"))},
          {QStringLiteral("adresse"), texte(QStringLiteral("adresse"))},
          {QStringLiteral("telephone"), _telephoneSignale.isEmpty() ? _telephoneCharge : _telephoneSignale},
          {QStringLiteral("code_pays"), _indicatif},
          {QStringLiteral("mentionfacture"), texte(QStringLiteral("mentionfacture"))},
          {QStringLiteral("nomsuccursale"), texte(QStringLiteral("nomsuccursale"))},
          {QStringLiteral("mentionproforma"), texte(QStringLiteral("mentionproforma"))}};
}

// The choice only changes the field's text; it reaches the store or the server when the caller
// next saves what profil() returns.
void IdentiteProfil::choisirCivilite() {
  auto* champ = qobject_cast<QLineEdit*>(_champs.value(QStringLiteral("civilite")));
  dialogueChoixProfil(this, QStringLiteral("dialogueCivilite"), QStringLiteral("Civilité"),
                      {QStringLiteral("Mr."), QStringLiteral("Mme"), QStringLiteral("Mlle")},
                      [champ](const QString& c) { champ->setText(c); });
}

// Offers 5.0 to 40.0 in steps of one. Unlike the title, the chosen size is written to the
// preferences at once, under `cleTaille`, and does not wait for a save of the form.
void IdentiteProfil::choisirTaille(const QString& cleTaille, QLineEdit* champ) {
  QStringList tailles;
  for (int t = 5; t <= 40; ++t) tailles.append(QString::number(t) + QStringLiteral(".0"));
  dialogueChoixProfil(this, QStringLiteral("dialogueTaille"), QStringLiteral("Choisir la taille de police"),
                      tailles, [cleTaille, champ](const QString& t) {
                        PreferencesStore::instance().setString(cleTaille, t);
                        champ->setText(t);
                      });
}
