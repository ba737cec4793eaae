#pragma once

#include <qcoro/qcorotask.h>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "clients/credit_service.h"
#include "core/types.h"

class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
struct FactureCreditDoc;

// One credit invoice of one customer: its totals, its articles (an administrator may take one back
// to stock), every payment recorded against it, and its document on a roll or on A4.
//
// Page arguments: facture, client, administrateur (bool).
class CreditFactureDetailScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CreditFactureDetailScreen(const QVariantMap& args, QWidget* parent = nullptr);
  ~CreditFactureDetailScreen() override;

  bool chargement() const { return _chargement; }
  bool soldee() const { return !_ligne.has_value(); }
  QString erreur() const { return _erreur; }
  // What the documents are built from, as loaded.
  FactureCreditDoc document() const;

  QCoro::Task<> _load();
  QCoro::Task<> _retirer(Row article);
  QCoro::Task<> _exporter(bool thermique);
  // The temporary file of the last document made.
  QString dernierExport() const { return _dernierExport; }

 Q_SIGNALS:
  void charge();

 private:
  void montrer();
  QWidget* carteArticle(const Row& a);
  void sectionPaiements(QVBoxLayout* l, QWidget* parent);

  CreditService _credit;
  QString _facture, _client;
  bool _admin = false;

  Rows _articles;
  std::optional<Row> _ligne;
  std::optional<Row> _soldee;
  QVariantList _paiements;
  double _totalEncaisse = 0;
  double _horsFacture = 0;
  QString _pivot = QStringLiteral("FC");
  bool _chargement = true;
  bool _charge = false;
  QString _erreur;
  int _generation = 0;
  QString _dernierExport;

  QStackedWidget* _pile;
  QFrame* _bandeauErreur;
  QLabel* _texteErreur;
  QWidget* _contenu = nullptr;
  QVBoxLayout* _conteneur;
};
