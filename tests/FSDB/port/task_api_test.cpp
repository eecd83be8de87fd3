// The database task's protocol and the API on top of it: every request is answered with the
// tag 17, result sets move and read as callers rely on, errors carry their codes and texts,
// and transactions belong to the task that began them.

#include <sqlite3.h>

#include <cstring>

#include <gtest/gtest.h>

#include "FSDB/core/fsdb_core.h"
#include "fsdb_fixture.h"

namespace {

using namespace fsdbtest;

// The raw protocol: one request on the query queue, its reply read off the result queue.
FSDB_Msg RawRequest(int16_t code, void* data) {
  FSDB_Msg request{static_cast<uint16_t>(code), 0, data == nullptr ? 0u : PTR_TO_U32(data)};
  EXPECT_EQ(NU_Send_To_Queue(&GetQueueInfoPtr(Q_FSDB_QUERY)->queue, &request, 2, NU_SUSPEND), NU_SUCCESS);
  FSDB_Msg reply{};
  UNSIGNED got = 0;
  EXPECT_EQ(NU_Receive_From_Queue(&GetQueueInfoPtr(Q_FSDB_RESULT)->queue, &reply, 2, &got, 1000), NU_SUCCESS)
      << "request " << code;
  EXPECT_EQ(got, 2u);
  return reply;
}

TEST_F(FsdbTest, EveryRequestIsAnsweredWithTag17AndReservedCodesAreNot) {
  RunDb(
      [&] {
        char name[] = "fsdb.db";
        FSDB_Msg r = RawRequest(FSDB_REQ_STARTUP, name);
        EXPECT_EQ(r.sessionID, FSDB_REPLY_TAG);
        EXPECT_EQ(r.returnCode, 0);
        FSDB_Fsdb db = U32_TO_PTR(FSDB_Fsdb, r.pData);
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(RawRequest(FSDB_REQ_STARTUP, name).returnCode, FSDB_ALREADYOPEN);
        EXPECT_EQ(RawRequest(FSDB_REQ_CONNECT, nullptr).pData, PTR_TO_U32(db));
        EXPECT_EQ(RawRequest(FSDB_REQ_DISCONNECT, nullptr).returnCode, 0);

        FSDB_Statement stmt{FSDB_STATEMENT_MAGIC, db, nullptr, const_cast<char*>("CREATE TABLE t(a, b);"), 0, 0,
                            FSDB_StatementTypes_Statement};
        struct Case {
          int16_t code;
          const char* sql;
          uint16_t rc;
        };
        const Case kCases[] = {
            {FSDB_REQ_EXECUTE, "CREATE TABLE t(a, b);", 0},
            {FSDB_REQ_UPDATE, "INSERT INTO t VALUES(1, 'x');", 0},
            {FSDB_REQ_QUERY_ALL, "SELECT * FROM t;", 0},
            {FSDB_REQ_QUERY, "SELECT * FROM t;", 0},
        };
        for (const Case& c : kCases) {
          SCOPED_TRACE(c.sql);
          stmt = {FSDB_STATEMENT_MAGIC, db, nullptr, const_cast<char*>(c.sql), 0, 0, FSDB_StatementTypes_Statement};
          r = RawRequest(c.code, &stmt);
          EXPECT_EQ(r.sessionID, FSDB_REPLY_TAG);
          EXPECT_EQ(r.returnCode, c.rc);
          auto* rs = U32_TO_PTR(FSDB_ResultSet*, r.pData);
          ASSERT_NE(rs, nullptr);
          r = RawRequest(FSDB_REQ_NEXT, rs);
          EXPECT_EQ(r.sessionID, FSDB_REPLY_TAG);
          EXPECT_EQ(r.returnCode, c.code == FSDB_REQ_QUERY_ALL || c.code == FSDB_REQ_QUERY ? FSDB_ROW : FSDB_OUT_OF_RESULT_ROW);
          EXPECT_EQ(fsdbCloseResultSet(&rs), 0);
          sqlite3_finalize(stmt.pVDBE);
        }
        stmt = {FSDB_STATEMENT_MAGIC, db, nullptr, const_cast<char*>("SELECT a FROM t;"), 0, 0, FSDB_StatementTypes_Statement};
        r = RawRequest(FSDB_REQ_PREPARE, &stmt);
        EXPECT_EQ(r.returnCode, 0);
        EXPECT_EQ(stmt.type, FSDB_StatementTypes_PreparedStatement);
        sqlite3_finalize(stmt.pVDBE);

        char begin[] = "BEGIN;", commit[] = "COMMIT;", rollback[] = "ROLLBACK;";
        for (auto [code, text] : {std::pair{FSDB_REQ_BEGIN, begin}, {FSDB_REQ_COMMIT, commit}, {FSDB_REQ_BEGIN, begin},
                                  {FSDB_REQ_ROLLBACK, rollback}}) {
          r = RawRequest(code, text);
          EXPECT_EQ(r.sessionID, FSDB_REPLY_TAG);
          EXPECT_EQ(r.returnCode, 0) << text;
        }
        // 4, 5 and unknown codes are taken and not answered.
        for (int16_t code : {4, 5, 99}) {
          FSDB_Msg request{static_cast<uint16_t>(code), 0, 0};
          ASSERT_EQ(NU_Send_To_Queue(&GetQueueInfoPtr(Q_FSDB_QUERY)->queue, &request, 2, NU_SUSPEND), NU_SUCCESS);
          FSDB_Msg reply{};
          UNSIGNED got = 0;
          EXPECT_NE(NU_Receive_From_Queue(&GetQueueInfoPtr(Q_FSDB_RESULT)->queue, &reply, 2, &got, 50), NU_SUCCESS)
              << "code " << code;
        }
        r = RawRequest(FSDB_REQ_SHUTDOWN, name);
        EXPECT_EQ(r.sessionID, FSDB_REPLY_TAG);
        EXPECT_EQ(r.returnCode, 0);
        EXPECT_EQ(RawRequest(FSDB_REQ_CONNECT, nullptr).returnCode, FSDB_CANTOPEN) << "connect with nothing open";
        EXPECT_EQ(RawRequest(FSDB_REQ_SHUTDOWN, name).returnCode, FSDB_CANTCLOSE);
      },
      false);
}

TEST_F(FsdbTest, ACursorEndsWith210AndStartsAgainAtRowOne) {
  RunDb([&] {
    Sql("CREATE TABLE t(n INTEGER);");
    Sql("INSERT INTO t VALUES(1); INSERT INTO t VALUES(2); INSERT INTO t VALUES(3);");
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    FSDB_Statement* stmt = nullptr;
    ASSERT_EQ(FSDB_CreateStatement(db, &stmt, "SELECT n FROM t ORDER BY n;"), 0);
    FSDB_ResultSet* rs = nullptr;
    ASSERT_EQ(FSDB_ExecuteQueryAll(stmt, &rs), 0);
    EXPECT_EQ(rs->nbRows, 3);
    for (uint32_t row = 1; row <= 3; ++row) {
      ASSERT_EQ(FSDB_Next(rs), FSDB_ROW);
      FSDB_INT32 n = 0;
      EXPECT_EQ(FSDB_GetInt32(rs, 0, &n), 0);
      EXPECT_EQ(n, static_cast<FSDB_INT32>(row));
    }
    EXPECT_EQ(FSDB_Next(rs), FSDB_OUT_OF_RESULT_ROW);
    EXPECT_EQ(rs->cRowIdx, 0u);
    ASSERT_EQ(FSDB_Next(rs), FSDB_ROW);
    EXPECT_EQ(rs->cRowIdx, 1u);
    EXPECT_EQ(FSDB_GotoRow(rs, 4), FSDB_OUT_OF_RESULT_ROW);
    ASSERT_EQ(FSDB_GotoRow(rs, 0), 0);
    char* name = nullptr;
    EXPECT_EQ(FSDB_GetStr(rs, 0, &name), 0);
    EXPECT_STREQ(name, "n") << "row 0 holds the column names";
    EXPECT_EQ(FSDB_Last(rs), 0);
    EXPECT_EQ(FSDB_Previous(rs), 0);
    EXPECT_EQ(rs->cRowIdx, 2u);
    EXPECT_EQ(FSDB_CloseResultSet(&rs), 0);
    EXPECT_EQ(FSDB_CloseResultSet(&rs), FSDB_NULLRESULT) << "closed twice";

    // A query without rows.
    ASSERT_EQ(FSDB_CreateStatement(db, &stmt, "SELECT n FROM t WHERE n > 9;"), 0);
    ASSERT_EQ(FSDB_ExecuteQueryAll(stmt, &rs), 0);
    EXPECT_EQ(rs->nbRows, 0);
    EXPECT_EQ(FSDB_Next(rs), FSDB_OUT_OF_RESULT_ROW);
    FSDB_CloseResultSet(&rs);

    // Step-wise reading: a row at a time, the end as 0.
    ASSERT_EQ(FSDB_CreateStatement(db, &stmt, "SELECT n FROM t ORDER BY n;"), 0);
    ASSERT_EQ(FSDB_ExecuteQuery(stmt, &rs), 0);
    EXPECT_EQ(stmt->type, FSDB_StatementTypes_StatementToPrepare);
    for (int row = 1; row <= 3; ++row) {
      ASSERT_EQ(FSDB_Next(rs), FSDB_ROW);
      FSDB_INT32 n = 0;
      FSDB_GetInt32(rs, 0, &n);
      EXPECT_EQ(n, row);
    }
    EXPECT_EQ(FSDB_Next(rs), 0);
    FSDB_CloseResultSet(&rs);

    // A record whose magic was overwritten is refused and left alone.
    ASSERT_EQ(FSDB_ExecuteQueryAll(stmt, &rs), 0);
    rs->magic = 1;
    EXPECT_EQ(FSDB_CloseResultSet(&rs), FSDB_INVALID_VALUE);
    rs->magic = FSDB_RESULTSET_MAGIC;
    EXPECT_EQ(FSDB_CloseResultSet(&rs), 0);
    EXPECT_EQ(FSDB_CloseStatement(&stmt), 0);
    EXPECT_EQ(FSDB_CloseStatement(&stmt), FSDB_STMT_ERROR);
    FSDB_Disconnect(&db);
  });
}

TEST_F(FsdbTest, GettersCheckTheirRanges) {
  RunDb([&] {
    Sql("CREATE TABLE t(v);");
    const char* kValues[] = {"0", "255", "256", "-1", "-128", "127", "-32768", "32768", "65535", "abc", "  +42x", "2024-02-29 13:05:09"};
    for (const char* v : kValues) Sql(std::string("INSERT INTO t VALUES('") + v + "');");
    Sql("INSERT INTO t VALUES(NULL);");
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    FSDB_Statement* stmt = nullptr;
    FSDB_CreateStatement(db, &stmt, "SELECT v FROM t ORDER BY rowid;");
    FSDB_ResultSet* rs = nullptr;
    ASSERT_EQ(FSDB_ExecuteQueryAll(stmt, &rs), 0);
    struct Case {
      uint32_t row;
      const char* getter;
      FSDB_UINT16 rc;
      long long value;
    };
    const Case kCases[] = {
        {1, "UInt8", 0, 0},          {2, "UInt8", 0, 255},        {3, "UInt8", 202, 0},
        {4, "UInt8", 202, 0},        {5, "Int8", 0, -128},        {6, "Int8", 0, 127},
        {3, "Int8", 202, 0},         {7, "Int16", 0, -32768},     {8, "Int16", 202, 0},
        {9, "UInt16", 0, 65535},     {4, "UInt16", 202, 0},       {10, "UInt32", 0, 0},
        {11, "Int32", 0, 42},        {13, "Int32", 206, 0},       {13, "UInt8", 206, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.getter) + " of row " + std::to_string(c.row));
      ASSERT_EQ(FSDB_GotoRow(rs, c.row), 0);
      long long got = -99;
      FSDB_UINT16 rc = 0;
      const std::string g = c.getter;
      if (g == "UInt8") { FSDB_UINT8 v = 9; rc = FSDB_GetUInt8(rs, 0, &v); got = v; }
      if (g == "Int8") { FSDB_INT8 v = 9; rc = FSDB_GetInt8(rs, 0, &v); got = v; }
      if (g == "UInt16") { FSDB_UINT16 v = 9; rc = FSDB_GetUInt16(rs, 0, &v); got = v; }
      if (g == "Int16") { FSDB_INT16 v = 9; rc = FSDB_GetInt16(rs, 0, &v); got = v; }
      if (g == "UInt32") { FSDB_UINT32 v = 9; rc = FSDB_GetUInt32(rs, 0, &v); got = v; }
      if (g == "Int32") { FSDB_INT32 v = 9; rc = FSDB_GetInt32(rs, 0, &v); got = v; }
      EXPECT_EQ(rc, c.rc);
      EXPECT_EQ(got, c.value);
    }
    ASSERT_EQ(FSDB_GotoRow(rs, 1), 0);
    char* s = reinterpret_cast<char*>(1);
    EXPECT_EQ(FSDB_GetStr(rs, 1, &s), FSDB_NULLSTR) << "an index beyond the columns";
    EXPECT_EQ(s, nullptr);
    FSDB_UINT8 u8 = 0;
    EXPECT_EQ(FSDB_GetUInt8(rs, 1, &u8), FSDB_OUT_OF_RESULT_FIELD);
    ASSERT_EQ(FSDB_GotoRow(rs, 13), 0);
    FSDB_WCHAR wide[8] = {u'k', u'e', u'p', u't', 0};
    EXPECT_EQ(FSDB_GetStrW(rs, 0, wide), FSDB_NULLSTR);
    EXPECT_EQ(std::u16string(wide), u"kept");
    ASSERT_EQ(FSDB_GotoRow(rs, 12), 0);
    FSDB_DateTime dt{};
    ASSERT_EQ(FSDB_GetDateTime(rs, 0, &dt), 0);
    EXPECT_EQ(dt.Date.Year, 2024);
    EXPECT_EQ(dt.Date.Month, 2);
    EXPECT_EQ(dt.Date.Day, 29);
    EXPECT_EQ(dt.Date.DayOfWeek, 4) << "a Thursday";
    EXPECT_EQ(dt.Time.Hours, 13);
    EXPECT_EQ(dt.Time.Seconds, 9);
    ASSERT_EQ(FSDB_GotoRow(rs, 10), 0);
    FSDB_Date d{};
    EXPECT_EQ(FSDB_GetDate(rs, 0, &d), FSDB_INVALID_VALUE) << "abc is no date";
    FSDB_INT32 byName = 0;
    EXPECT_EQ(FSDB_GetIntByName(rs, "nothing", &byName), FSDB_NOTFOUND);
    FSDB_CloseResultSet(&rs);
    FSDB_CloseStatement(&stmt);
    FSDB_Disconnect(&db);
  });
}

TEST_F(FsdbTest, AnEngineErrorCarriesItsCodeAndText) {
  RunDb([&] {
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    FSDB_Statement* stmt = nullptr;
    FSDB_CreateStatement(db, &stmt, "SELECT * FROM Nowhere;");
    FSDB_ResultSet* rs = nullptr;
    EXPECT_EQ(FSDB_ExecuteQueryAll(stmt, &rs), FSDB_ERROR);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->data, nullptr);
    EXPECT_STREQ(rs->zErrMsg, "no such table: Nowhere");
    EXPECT_EQ(FSDB_CloseResultSet(&rs), 0);
    FSDB_CloseStatement(&stmt);
    EXPECT_STREQ(fsdb_error_string(2), "internal FSDB implementation flaw");
    EXPECT_STREQ(fsdb_error_string(210), "Result set row is out of range");
    EXPECT_STREQ(fsdb_error_string(205), "unknown error");

    // The statement's limit replaces everything from its first ";".
    FSDB_CreateStatement(db, &stmt, "SELECT 1; SELECT 2;");
    ASSERT_EQ(FSDB_SetMaxRow(stmt, 5), 0);
    EXPECT_STREQ(stmt->sql, "SELECT 1 LIMIT 5;");
    FSDB_CloseStatement(&stmt);
    FSDB_Disconnect(&db);
  });
}

TEST_F(FsdbTest, BeginTwiceGivesOneAndAnotherTasksWorkWaitsForTheCommit) {
  RunDb([&] {
    Sql("CREATE TABLE t(who);");
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    ASSERT_EQ(FSDB_Begin(db), 0);
    EXPECT_EQ(FSDB_Begin(db), FSDB_ERROR) << "cannot start a transaction within a transaction";
    Sql("INSERT INTO t VALUES('first');");

    // Another task's insert and commit come while this transaction is open: they wait.
    bool other_done = false;
    FSDB_UINT16 other_commit = 99;
    Spawn("OTHER", 10, [&] {
      FSDB_Fsdb mine = nullptr;
      FSDB_Connect(&mine);
      FSDB_Begin(mine);
      Sql("INSERT INTO t SELECT 'other' UNION ALL SELECT 'other';");
      other_commit = FSDB_Commit(mine);
      EXPECT_EQ(FSDB_GetNbUpdateRows(mine, nullptr), 2) << "its own statement's count";
      other_done = true;
    });
    NU_Sleep(50);
    EXPECT_FALSE(other_done) << "the other task ran inside this task's transaction";
    Sql("INSERT INTO t VALUES('second');");
    FSDB_UINT16 rc = 0;
    EXPECT_EQ(FSDB_GetNbUpdateRows(db, &rc), 1);
    // This task's rollback takes only its own rows.
    ASSERT_EQ(FSDB_Rollback(db), 0);
    NU_Sleep(50);
    EXPECT_TRUE(other_done);
    EXPECT_EQ(other_commit, 0);
    EXPECT_EQ(FSDB_GetNbUpdateRows(db, &rc), 1) << "the other task's statements leave this task's count";
    EXPECT_EQ(Sql("SELECT who FROM t;"), (Rows{{"other"}, {"other"}}));
    FSDB_Disconnect(&db);
  });
}

TEST_F(FsdbTest, AStoreThatCannotBeReadIsNeverOpenedAsAnEmptyLibrary) {
  RunDb(
      [&] {
        ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
        Sql("CREATE TABLE kept(x); INSERT INTO kept VALUES(1);");
        ASSERT_EQ(FSDB_Shutdown("fsdb.db"), 0);
        ASSERT_EQ(qnv5_umount(u"/c/"), 0);
        EXPECT_EQ(FSDB_Startup("fsdb.db"), FSDB_CANTOPEN) << "/c/ is not there";
        FSDB_Fsdb db = reinterpret_cast<FSDB_Fsdb>(1);
        EXPECT_EQ(FSDB_Connect(&db), FSDB_CANTOPEN);
        EXPECT_EQ(db, nullptr);
        ASSERT_EQ(FSDB_Shutdown(nullptr), 0);
        ASSERT_EQ(qnv5_mount(u"/dev/sd0", u"/c/", u"ZUZARU", 0, nullptr), 0);
        ASSERT_EQ(FSDB_Startup("fsdb.db"), 0);
        EXPECT_EQ(Sql("SELECT x FROM kept;"), (Rows{{"1"}}));
      },
      false);
}

TEST_F(FsdbTest, APreparedStatementTakesBoundValuesAndSettingsCheckTheirRanges) {
  RunDb([&] {
    Sql("CREATE TABLE t(n, s, d);");
    FSDB_Fsdb db = nullptr;
    FSDB_Connect(&db);
    FSDB_Statement* stmt = nullptr;
    ASSERT_EQ(FSDB_CreateStatement(db, &stmt, "INSERT INTO t VALUES(?, ?, ?);"), 0);
    EXPECT_EQ(FSDB_BindInt(stmt, 1, 5), FSDB_VDBE_NULL) << "not compiled yet";
    FSDB_CHAR* err = nullptr;
    ASSERT_EQ(FSDB_Prepare(db, stmt, &err), 0);
    EXPECT_EQ(err, nullptr);
    const FSDB_Date date{0, 29, 2, 2024};
    for (int i : {7, -3}) {
      ASSERT_EQ(FSDB_BindInt(stmt, 1, i), 0);
      ASSERT_EQ(FSDB_BindString(stmt, 2, "it's"), 0);
      ASSERT_EQ(FSDB_BindDate(stmt, 3, &date), 0);
      FSDB_ResultSet* rs = nullptr;
      ASSERT_EQ(FSDB_ExecuteUpdate(stmt, &rs), 0);
      EXPECT_EQ(FSDB_GetLastInsertRowId(db, nullptr), i == 7 ? 1 : 2);
      FSDB_CloseResultSet(&rs);
    }
    EXPECT_EQ(FSDB_BindString(stmt, 1, nullptr), FSDB_NULLSTR);
    EXPECT_EQ(FSDB_CloseStatement(&stmt), 0);
    EXPECT_EQ(Sql("SELECT quote(n), s, d FROM t ORDER BY rowid;"),
              (Rows{{"'7'", "it's", "2024-02-29"}, {"NULL", "it's", "2024-02-29"}}))
        << "a negative number binds as NULL";

    ASSERT_EQ(FSDB_CreateStatement(db, &stmt, "SELECT bad syntax here"), 0);
    EXPECT_EQ(FSDB_Prepare(db, stmt, &err), FSDB_ERROR);
    ASSERT_NE(err, nullptr);
    EXPECT_NE(std::string(err).find("syntax error"), std::string::npos) << err;
    FSDB_FreeMemoryPtr(reinterpret_cast<FSDB_MemoryPtr*>(&err));
    FSDB_CloseStatement(&stmt);

    FSDB_INT32 v = 0;
    EXPECT_EQ(FSDB_SetSyncLevel(db, 4), FSDB_INVALID_VALUE);
    ASSERT_EQ(FSDB_SetSyncLevel(db, 3), 0);
    ASSERT_EQ(FSDB_GetSyncLevel(db, &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(FSDB_SetCacheSize(db, 0), FSDB_INVALID_VALUE);
    ASSERT_EQ(FSDB_GetCacheSize(db, &v), 0);
    EXPECT_EQ(v, 10) << "the library's small cache";
    EXPECT_EQ(FSDB_GetTempStore(db, &v), 0);
    EXPECT_EQ(v, 3) << "temporary data in memory";
    EXPECT_EQ(FSDB_SetTempStore(db, 0), FSDB_INVALID_VALUE);
    EXPECT_EQ(FSDB_GetCacheSize(nullptr, &v), FSDB_ERROR) << "a bad connection";
    EXPECT_EQ(FSDB_GetCacheSize(db, nullptr), FSDB_INVALID_VALUE);
    FSDB_UINT16 rc = 0;
    EXPECT_EQ(FSDB_GetNbUpdateRows(nullptr, &rc), -1);
    EXPECT_EQ(rc, FSDB_ERROR);
    const FSDB_CHAR* text = nullptr;
    FSDB_Version(&text);
    EXPECT_STREQ(text, "FSDB10FF1");
    FSDB_Disconnect(&db);
  });
}

}  // namespace
