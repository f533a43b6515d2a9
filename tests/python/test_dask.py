"""The conversion on a Dask cluster of worker processes gives what one
machine gives."""

import dask.dataframe as dd
import pandas as pd
from distributed import Client, LocalCluster

import precislovanie


def test_map_partitions_on_three_worker_processes():
    values = ["0814 %d" % (20000 + i) for i in range(3000)] + ["0905 123456", None, "n/a", "+421 814 20001"] * 250
    frame = pd.DataFrame({"tel": values, "id": range(len(values))})
    expected = precislovanie.prevod(frame["tel"])
    with LocalCluster(
        n_workers=3,
        threads_per_worker=1,
        processes=True,
        host="127.0.0.1",
        dashboard_address=None,
        death_timeout=60,
    ) as cluster, Client(cluster, timeout=60) as client:
        assert len(client.scheduler_info()["workers"]) == 3
        ddf = dd.from_pandas(frame, npartitions=6)
        ddf["tel"] = ddf["tel"].map_partitions(precislovanie.prevod, meta=("tel", "object"))
        got = client.compute(ddf).result(timeout=60)
        workers = client.run(lambda: precislovanie.__version__)
    assert got["tel"].tolist() == expected.tolist()
    assert got.index.equals(frame.index)
    assert set(workers.values()) == {precislovanie.__version__}
