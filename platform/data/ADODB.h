#pragma once
// The data layer in one include: connection, transactions, commands, queries and datasets over
// unixODBC, plus the installed-driver list and the routine that runs a transaction.
#include "platform/data/ADOConnection.h"
#include "platform/data/ADOParameters.h"
#include "platform/data/ADOQuery.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/DbError.h"
#include "platform/data/FieldTypes.h"
#include "platform/data/OdbcDrivers.h"
#include "platform/data/Transaction.h"
