#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "notifications/saas_console.h"
#include "notifications/saas_icones.h"
#include "ui/declarations_widgets.h"

class Minuterie;
class Anneau;

// The framed recipient line: text and icon in the colour of its kind, on a light tint of it.
class BoiteJoi : public QWidget {
  Q_OBJECT
 public:
  explicit BoiteJoi(QWidget* parent = nullptr);
  void setLigne(const saasConsole::LigneJoi& ligne);
  const saasConsole::LigneJoi& ligne() const { return _ligne; }
  QString texte() const { return _ligne.texte; }
  // The colour of a kind in the current theme.
  static QColor couleur(saasConsole::GenreJoi genre);
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  saasConsole::LigneJoi _ligne;
};

// What the sheets take from the console that opens them, which outlives them: its window, the filter
// fields of its requests, its message line, the message sheet of one firm, the firm id and the count
// of firms its filters select.
struct ConsoleSaas {
  QPointer<QWidget> ecran;
  std::function<ChampsFormulaire()> filtres;
  std::function<void(const QString& texte, const QColor& fond)> message;
  std::function<void(QString idm, std::optional<QString> entreprise)> notifier;
  QString idmAdmin;
  qint64 cibles = 0;
  explicit operator bool() const { return !ecran.isNull(); }
};

// A bottom sheet of the console: a header with its icon, its title and a close cross, then its
// content, scrolling; as tall as its content, at most the window's height.
class FeuilleSaas : public QDialog {
  Q_OBJECT
 public:
  // Sets the sheet at the bottom of the console's window, lays the veil and opens it.
  void ouvrir();

 protected:
  FeuilleSaas(ConsoleSaas console, IconeSaas icone, const QString& titre, const QString& nom);
  QVBoxLayout* contenu() const { return _contenu; }
  // The wide send button: "Envoyer", or a white ring and "Envoi…" while busy.
  QPushButton* boutonEnvoyer();
  void setEnvoi(bool envoi);
  void showEvent(QShowEvent* e) override;
  void placer();

  ConsoleSaas _console;
  QLabel* _titre;

 private:
  QWidget* _page;
  QVBoxLayout* _contenu;
  QPushButton* _envoyer = nullptr;
  Anneau* _anneauEnvoi = nullptr;
};

// The details of one firm row.
class FeuilleDetailSaas : public FeuilleSaas {
  Q_OBJECT
 public:
  FeuilleDetailSaas(ConsoleSaas console, const QVariantMap& row);

 private:
  void _kv(const QString& label, const QVariant& valeur);
  class QGridLayout* _grille;
};

// A push message to one firm or to every firm the console's filters select.
class FeuilleMessageSaas : public FeuilleSaas {
  Q_OBJECT
 public:
  FeuilleMessageSaas(ConsoleSaas console, std::optional<QString> idm, std::optional<QString> entreprise);
  void envoyer();
  bool groupe() const { return !_idm.has_value(); }
  QString lienType() const { return _lienType; }
  void setLienType(const QString& type);
  bool envoiEnCours() const { return _envoi; }

 private:
  QCoro::Task<> verifier(ChampsFormulaire filtres, ChampsFormulaire extra);
  QCoro::Task<> poster(ChampsFormulaire champs);

  std::optional<QString> _idm;
  QLineEdit* _titreCtrl;
  QPlainTextEdit* _messageCtrl;
  QLineEdit* _lienCtrl;
  QWidget* _lienBloc;
  QButtonGroup* _puces;
  BoiteJoi* _joi;
  QString _lienType = QStringLiteral("none");
  bool _envoi = false;
};

// A push message to the parent who holds one number, or to all parents.
class FeuilleParentsSaas : public FeuilleSaas {
  Q_OBJECT
 public:
  static constexpr int kDelaiNumeroMs = 500;
  explicit FeuilleParentsSaas(ConsoleSaas console);
  void setMode(const QString& mode);  // a chip's choice: sets the mode, then checks again
  QString mode() const { return _mode; }
  void reloadJoi();
  void envoyer();
  bool verification() const { return _checking; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> verifier(quint64 numero, ChampsFormulaire filtres, ChampsFormulaire extra);
  QCoro::Task<> poster(ChampsFormulaire champs);
  QCoro::Task<> confirmerPuisPoster(ChampsFormulaire champs);
  void afficherJoi();

  QString _mode = QStringLiteral("one");
  QLineEdit* _numeroCtrl;
  QWidget* _numeroBloc;
  QLineEdit* _titreCtrl;
  QPlainTextEdit* _messageCtrl;
  QButtonGroup* _puces;
  BoiteJoi* _joi;
  Minuterie* _delaiNumero;
  bool _firstBuild = true;
  bool _checking = false;
  bool _envoi = false;
  std::optional<saasConsole::Joignables> _recipients;
  quint64 _verifications = 0;
};
